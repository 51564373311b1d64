# An install of the plug-ins into an empty prefix, as `cmake --install BUILD --prefix DIR` makes
# one: each object arrives without a symbol table or debug information, its counterpart in the build
# folder keeps its symbol table, and the installed object loads, opens an instance and runs a block
# (the loader probe, a host of its own).
#   cmake -DBUILD=<build folder> -DPREFIX=<folder to install into> -DPROBE=<loader probe>
#         -DVST2=<built VST2 object> -DVST3=<built VST3 module> -P CheckInstallTest.cmake

cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "The install failed: ${output}")
endif()

find_program(READELF readelf REQUIRED)
# The sections of an object that name symbols or carry debug information.
function(symbol_sections file out)
  execute_process(COMMAND ${READELF} -S -W ${file} RESULT_VARIABLE result OUTPUT_VARIABLE sections)
  if(result)
    message(FATAL_ERROR "readelf could not read ${file}")
  endif()
  string(REGEX MATCHALL "\\.(symtab|strtab|debug_[a-z_]+)" found "${sections}")
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(pair "vst2|${VST2}|.vst/Corvale.so" "vst3|${VST3}|.vst3/Corvale.vst3/Contents/x86_64-linux/Corvale.so")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 format)
  list(GET pair 1 built)
  list(GET pair 2 path)
  set(installed ${PREFIX}/${path})
  if(NOT EXISTS ${installed})
    string(APPEND failures "${format}: nothing installed at ${path}\n")
    continue()
  endif()
  symbol_sections(${installed} left)
  if(left)
    string(REPLACE ";" ", " left "${left}")
    string(APPEND failures "${format}: the installed object keeps ${left}\n")
  endif()
  symbol_sections(${built} kept)
  if(NOT ".symtab" IN_LIST kept)
    string(APPEND failures "${format}: the object in the build folder lost its symbol table\n")
  endif()
  file(SIZE ${installed} installed_size)
  file(SIZE ${built} built_size)
  message(STATUS "${format}: ${built_size} bytes built, ${installed_size} installed")
  # Leaks at the probe's exit are not the question here.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "ASAN_OPTIONS=$ENV{ASAN_OPTIONS}:detect_leaks=0"
    ${PROBE} ${format} ${installed} 1
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result)
    string(APPEND failures "${format}: the installed object did not load and run: ${output}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
