# The include_order checker on a small tree with one fault of each kind: it has to name each of
# them, count the allowed include and body and fail; the same tree with the faults mended has to
# pass.
#   cmake -DCHECKER=<CheckIncludeOrder> -DWORK=<empty folder> -P CheckIncludeOrderTest.cmake
# Areas: low, high (on low) with the room r, and ui (on low) with the rooms a, its sub-rooms
# a/inner and a/outer, then b; only ui's rooms are checked in their order.

# The bodies that the faulty tree moves out of their declarations' rooms: a member, a static data
# member and a free function that ui/a/Widget.h declares, and a member of low's class.
set(widget_bodies "void Widget::Erase() {}\nint Widget::count = 0;\nint CountWidgets(int limit) { return limit; }\n")
set(low_body "int corvale::Low::Twice() const { return 2; }\n")

function(write_tree root readme_rooms stale_entry stale_body)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/library/low/CMakeLists.txt "corvale_area(low)\n")
  file(WRITE ${root}/library/high/CMakeLists.txt "corvale_area(high DEPS low SUBDIRS r)\n")
  file(WRITE ${root}/library/ui/CMakeLists.txt "# rooms\ncorvale_area(ui DEPS low\n  SUBDIRS a a/inner a/outer b)\n")
  file(WRITE ${root}/library/low/L.h "#pragma once\nnamespace corvale\n{\nstruct Low\n{\n    int Value() const;\n    int Twice() const;\n};\n}\n")
  file(WRITE ${root}/library/low/L.cpp "#include \"low/L.h\"\nint corvale::Low::Value() const { return 1; }\n")
  file(WRITE ${root}/library/high/H.h "#include \"low/L.h\"\n")
  # In an area whose rooms have no order a body may lie in another room than its declaration's.
  file(WRITE ${root}/library/high/r/R.h "#pragma once\nnamespace corvale\n{\nint Rise();\n}\n")
  file(WRITE ${root}/library/high/H.cpp "#include \"high/H.h\"\n")
  file(WRITE ${root}/library/high/Rise.cpp "#include \"high/r/R.h\"\nint corvale::Rise() { return 1; }\n")
  file(WRITE ${root}/library/ui/a/A.h "#include \"ui/Top.h\"\n")
  # A sub-room includes its parent's top and the sub-rooms before it.
  file(WRITE ${root}/library/ui/a/inner/I.h "#include \"ui/a/A.h\"\n")
  file(WRITE ${root}/library/ui/a/outer/O.h "#include \"ui/a/inner/I.h\"\n")
  file(WRITE ${root}/library/ui/a/Widget.h
    "#pragma once\nnamespace corvale\n{\nclass Widget\n{\npublic:\n    void Draw();\n    void Erase();\n    void Paint();\n    static int count;\n};\nint CountWidgets(int limit);\n}\n")
  file(WRITE ${root}/library/ui/a/Widget.cpp "#include \"ui/a/Widget.h\"\nnamespace corvale\n{\nvoid Widget::Draw() {}\n")
  file(WRITE ${root}/library/ui/b/B.h "#include \"ui/a/A.h\"\n#include \"low/L.h\"\n#include <vector>\n")
  # A body above its declaration: allowed by the exceptions list.
  file(WRITE ${root}/library/ui/b/B.cpp "#include \"ui/b/B.h\"\nnamespace corvale\n{\nvoid Widget::Paint() {}\n")
  # Names like the headers' that are this file's own, in comments and strings: no body of theirs.
  file(WRITE ${root}/library/ui/b/Local.cpp [=[
// void Widget::Draw() {}
namespace corvale
{
namespace
{
int CountWidgets(int limit) { return limit; }
}
struct Helper
{
    void Run();
};
void Helper::Run() { const char* text = "void Widget::Draw() {"; (void)text; }
int CountWidgets() { return 0; }
}
size_t std::hash<corvale::Widget>::operator()(const corvale::Widget&) const noexcept { return 0; }
]=])
  # The top includes a room: allowed by the exceptions list.
  file(WRITE ${root}/library/ui/Top.h "#include \"ui/b/B.h\"\n")
  file(WRITE ${root}/tools/include-order-exceptions.txt "# allowed\nui/Top.h ui/b/B.h\n${stale_entry}")
  file(WRITE ${root}/tools/body-room-exceptions.txt "# allowed\nui/b/B.cpp ui/a/Widget.h Widget::Paint\n${stale_body}")
  file(WRITE ${root}/README.md "| Area | Holds |\n|---|---|\n| `ui` | ${readme_rooms} |\n")
  file(WRITE ${root}/docs/architecture.md
    "### ui\n\n| Room | Holds |\n|---|---|\n| `a/` | the first |\n| `b/` | the second |\n\n### next\n\n| `c/` | |\n")
endfunction()

function(run_checker root out_result out_output)
  execute_process(COMMAND ${CHECKER} ${root} ui RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(allowed
  "1 includes against the room order still allowed"
  "  (top) -> b "
  "1 bodies outside their declaration's room still allowed"
  "  ui/b -> ui/a ")
# What the checker says it checked: the bodies against their areas everywhere, against their rooms
# in ui alone.
set(summary
  "8 bodies of 6 source files checked against the areas of their declarations in 9 headers, and in ui against their rooms")

# The faults: low includes high, a includes b, an include not below an area, a stale exception,
# the README naming the rooms out of order, a parent's top including its sub-room and a sub-room
# including a later one, the widget's bodies in room b, low's body in high and a stale body entry.
set(faulty ${WORK}/faulty)
write_tree(${faulty} "`b/`, `a/` (`a/inner/`, `a/outer/`)" "ui/b/B.h ui/a/A.h\n" "ui/b/B.cpp ui/a/Widget.h Widget::Gone\n")
file(APPEND ${faulty}/library/low/L.h "#include \"high/H.h\"\n")
file(APPEND ${faulty}/library/ui/a/A.h "#include \"ui/b/B.h\"\n#include \"A.h\"\n#include \"ui/a/inner/I.h\"\n")
file(APPEND ${faulty}/library/ui/a/inner/I.h "#include \"ui/a/outer/O.h\"\n")
file(APPEND ${faulty}/library/ui/a/Widget.cpp "}\n")
file(APPEND ${faulty}/library/ui/b/B.cpp "${widget_bodies}}\n")
file(APPEND ${faulty}/library/high/H.cpp "${low_body}")
run_checker(${faulty} result output)
set(expected
  "library/low/L.h:10: includes \"high/H.h\": area low does not build on high"
  "library/ui/a/A.h:2: includes \"ui/b/B.h\": ui's room a may include only rooms before it, and b comes after it"
  "library/ui/a/A.h:3: includes \"A.h\", which does not start with an area's folder"
  "library/ui/a/A.h:4: includes \"ui/a/inner/I.h\": ui's room a may include only rooms before it, and a/inner comes after it"
  "library/ui/a/inner/I.h:2: includes \"ui/a/outer/O.h\": ui's room a/inner may include only rooms before it, and a/outer comes after it"
  "tools/include-order-exceptions.txt: ui/b/B.h ui/a/A.h: no such include breaks the order any more"
  "library/ui/b/B.cpp:5: the body of Widget::Erase (declared in ui/a/Widget.h) lies in ui's room b, above its declaration's room a"
  "library/ui/b/B.cpp:6: the body of Widget::count (declared in ui/a/Widget.h) lies in ui's room b, above its declaration's room a"
  "library/ui/b/B.cpp:7: the body of CountWidgets (declared in ui/a/Widget.h) lies in ui's room b, above its declaration's room a"
  "library/high/H.cpp:2: the body of corvale::Low::Twice (declared in low/L.h) lies in area high, outside its declaration's area low"
  "tools/body-room-exceptions.txt: ui/b/B.cpp ui/a/Widget.h Widget::Gone: no such body lies outside its declaration's room any more"
  "README.md: the ui row names the rooms b a instead of a b"
  ${allowed}
  ${summary}
  "12 failures")
foreach(line ${expected})
  string(FIND "${output}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "The checker did not report\n  ${line}\nIt printed:\n${output}")
  endif()
endforeach()
if(NOT result EQUAL 1)
  message(FATAL_ERROR "The checker answered ${result} for a tree with faults (1 expected):\n${output}")
endif()

# The same tree without the faults: the bodies in their declarations' rooms.
set(mended ${WORK}/mended)
write_tree(${mended} "`a/` (`a/inner/`, `a/outer/`), `b/`" "" "")
file(APPEND ${mended}/library/ui/a/Widget.cpp "${widget_bodies}}\n")
file(APPEND ${mended}/library/ui/b/B.cpp "}\n")
file(APPEND ${mended}/library/low/L.cpp "${low_body}")
run_checker(${mended} result output)
foreach(line ${allowed} ${summary})
  string(FIND "${output}" "${line}" found)
  if(NOT result EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "The checker answered ${result} for a tree in order (0 expected, with\n  ${line}):\n${output}")
  endif()
endforeach()
