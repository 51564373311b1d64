# The include_order checker on a small tree with one fault of each kind: it has to name each of
# them, count the allowed include and fail; the same tree with the faults mended has to pass.
#   cmake -DCHECKER=<CheckIncludeOrder> -DWORK=<empty folder> -P CheckIncludeOrderTest.cmake
# Areas: low, high (on low) and ui (on low) with the rooms a, then b.

function(write_tree root readme_rooms stale_entry)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/library/low/CMakeLists.txt "corvale_area(low)\n")
  file(WRITE ${root}/library/high/CMakeLists.txt "corvale_area(high DEPS low)\n")
  file(WRITE ${root}/library/ui/CMakeLists.txt "# rooms\ncorvale_area(ui DEPS low\n  SUBDIRS a a/inner b)\n")
  file(WRITE ${root}/library/low/L.h "#pragma once\n")
  file(WRITE ${root}/library/high/H.h "#include \"low/L.h\"\n")
  file(WRITE ${root}/library/ui/a/A.h "#include \"ui/Top.h\"\n#include \"ui/a/inner/I.h\"\n")
  file(WRITE ${root}/library/ui/a/inner/I.h "#include \"ui/a/A.h\"\n")
  file(WRITE ${root}/library/ui/b/B.h "#include \"ui/a/A.h\"\n#include \"low/L.h\"\n#include <vector>\n")
  # The top includes a room: allowed by the exceptions list.
  file(WRITE ${root}/library/ui/Top.h "#include \"ui/b/B.h\"\n")
  file(WRITE ${root}/tools/include-order-exceptions.txt "# allowed\nui/Top.h ui/b/B.h\n${stale_entry}")
  file(WRITE ${root}/README.md "| Area | Holds |\n|---|---|\n| `ui` | ${readme_rooms} |\n")
  file(WRITE ${root}/docs/architecture.md
    "### ui\n\n| Room | Holds |\n|---|---|\n| `a/` | the first |\n| `b/` | the second |\n\n### next\n\n| `c/` | |\n")
endfunction()

function(run_checker root out_result out_output)
  execute_process(COMMAND ${CHECKER} ${root} ui RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# The faults: low includes high, a includes b, an include not below an area, a stale exception and
# the README naming the rooms out of order.
set(faulty ${WORK}/faulty)
write_tree(${faulty} "`b/`, `a/` (`a/inner/`)" "ui/b/B.h ui/a/A.h\n")
file(APPEND ${faulty}/library/low/L.h "#include \"high/H.h\"\n")
file(APPEND ${faulty}/library/ui/a/A.h "#include \"ui/b/B.h\"\n#include \"A.h\"\n")
run_checker(${faulty} result output)
set(expected
  "library/low/L.h:2: includes \"high/H.h\": area low does not build on high"
  "library/ui/a/A.h:3: includes \"ui/b/B.h\": ui's room a may include only rooms before it, and b comes after it"
  "library/ui/a/A.h:4: includes \"A.h\", which does not start with an area's folder"
  "tools/include-order-exceptions.txt: ui/b/B.h ui/a/A.h: no such include breaks the order any more"
  "README.md: the ui row names the rooms b a instead of a b"
  "1 includes against the room order still allowed"
  "  (top) -> b                   1"
  "5 failures")
foreach(line ${expected})
  string(FIND "${output}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "The checker did not report\n  ${line}\nIt printed:\n${output}")
  endif()
endforeach()
if(NOT result EQUAL 1)
  message(FATAL_ERROR "The checker answered ${result} for a tree with faults (1 expected):\n${output}")
endif()

# The same tree without the faults.
set(mended ${WORK}/mended)
write_tree(${mended} "`a/` (`a/inner/`), `b/`" "")
run_checker(${mended} result output)
if(NOT result EQUAL 0 OR NOT output MATCHES "1 includes against the room order still allowed")
  message(FATAL_ERROR "The checker answered ${result} for a tree in order (0 expected):\n${output}")
endif()
