# Unity builds: the C++ sources of a target are compiled in batches, each batch one translation
# unit that includes its files by their path from the checkout's root, so a clone in another folder
# produces the same batch files and reuses the compiler cache. Kernel bodies compiled for one
# instruction-set level, and the files an area or test list names after NO_UNITY (file-local names
# that clash with another file's), stay on their own; test files that include Xlib (XLIB) are
# batched among themselves.
option(CORVALE_UNITY "Compile the sources of each library and test executable in batches" ON)
set(CORVALE_UNITY_BATCH 8 CACHE STRING "Source files in one batch of a unity build")
# Test and benchmark files compile without optimisation, where parsing the shared headers (GoogleTest,
# the framework's) and emitting the inline functions that every file uses (GoogleTest's, the
# containers', the framework's) are a larger share of each batch than in the optimised libraries:
# batches of 32 take about a fifth less time than two of 16 (the cold CI run, .ci/run, uses 64).
set(CORVALE_TEST_BATCH 32 CACHE STRING "Source files in one batch of a test or benchmark unity build")

# Link-time optimisation of the shipped plug-in modules (Release builds, GCC): the areas compile
# with their intermediate code beside their machine code, and the modules' link optimises across
# the areas (inlining a node's small calls into the trees that run them). Every other executable
# (tests, benchmarks, build tools) links the machine code as before, at its usual link time. The
# test and sanitizer builds are not Release builds and compile as they did. Floating-point
# contraction stays off across the link as in each file (-ffp-contract=off is recorded in the
# intermediate code and given to the link), so the output is the same to the bit. The same builds
# compile without semantic interposition: nothing replaces a function of ours at load time (the
# modules export only their entry points), so calls within a file may be inlined.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CORVALE_SANITIZE
   AND NOT CORVALE_TSAN AND NOT CORVALE_FUZZ)
  set(corvale_lto_default ON)
else()
  set(corvale_lto_default OFF)
endif()
option(CORVALE_LTO "Optimise the shipped plug-in modules at link time (Release)" ${corvale_lto_default})
if(CORVALE_LTO)
  # Executables link the areas' machine code; the plug-in modules (MODULE libraries) take the
  # intermediate code through corvale_module_lto.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fno-lto")
endif()

# corvale_module_lto(TARGET): a shipped plug-in module linked with link-time optimisation when
# CORVALE_LTO is on.
function(corvale_module_lto target)
  if(CORVALE_LTO)
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects -fno-semantic-interposition)
    target_link_options(${target} PRIVATE -flto=auto -ffp-contract=off -fno-fast-math -fno-semantic-interposition)
  endif()
endfunction()

# The opening of a batch of files that include Xlib: every header those files name, in their order,
# except Xlib's own and the headers that include it (whose other headers come in their place), so
# that Xlib's macros (None, Bool, Status, True) are defined only after every framework header of the
# batch, as in each file built alone.
function(corvale_xlib_prelude out)
  set(prelude)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue path)
    get_filename_component(dir ${path} DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "^#include [<\"]")
    foreach(line ${lines})
      if(line MATCHES "^#include <X11/")
        continue()
      elseif(line MATCHES "^#include \"([^\"]+)\"")
        set(name ${CMAKE_MATCH_1})
        set(header)
        foreach(base ${dir} ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/library ${PROJECT_SOURCE_DIR})
          if(NOT header AND EXISTS ${base}/${name})
            set(header ${base}/${name})
          endif()
        endforeach()
        if(NOT header)
          message(FATAL_ERROR "${path}: ${name} not found")
        endif()
        # A change to a header list of the batch's files writes the prelude again.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
        file(STRINGS ${header} xlib REGEX "^#include <X11/")
        if(xlib)
          list(APPEND queue ${header})
          continue()
        endif()
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
        set(line "#include \"${relative}\"")
      endif()
      list(APPEND prelude "${line}")
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES prelude)
  list(JOIN prelude "\n" text)
  set(${out} "${text}\n" PARENT_SCOPE)
endfunction()

# Writes the batches of one group of a target's files (a macro: it adds to the caller's outputs and
# sources_batched). XLIB batches open with the prelude of their files.
macro(corvale_unity_batches target suffix kind)
  set(group ${ARGN})
  list(SORT group)
  list(APPEND sources_batched ${group})
  set(index 0)
  set(batch 0)
  set(content "")
  set(members)
  set(last_path)
  list(GET group -1 last_path)
  foreach(path ${group})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    string(APPEND content "#include \"${relative}\"\n")
    list(APPEND members ${path})
    math(EXPR index "${index} + 1")
    if(index EQUAL ARG_BATCH OR path STREQUAL last_path)
      if("${kind}" STREQUAL "XLIB")
        corvale_xlib_prelude(prelude ${members})
        set(content "${prelude}${content}")
      endif()
      set(output ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${suffix}${batch}.cpp)
      file(CONFIGURE OUTPUT ${output} CONTENT "${content}")
      list(APPEND outputs ${output})
      math(EXPR batch "${batch} + 1")
      set(index 0)
      set(content "")
      set(members)
    endif()
  endforeach()
endmacro()

# corvale_unity(TARGET [BATCH N] [NO_UNITY files...] [XLIB files...]): XLIB files include Xlib;
# they are batched among themselves, each batch opened by corvale_xlib_prelude.
function(corvale_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "NO_UNITY;XLIB" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${CORVALE_UNITY_BATCH})
  endif()
  if(NOT CORVALE_UNITY)
    return()
  endif()
  foreach(file ${ARG_NO_UNITY})
    get_filename_component(path ${file} ABSOLUTE)
    set_source_files_properties(${path} PROPERTIES CORVALE_NO_UNITY TRUE)
  endforeach()
  set(xlib)
  foreach(file ${ARG_XLIB})
    get_filename_component(path ${file} ABSOLUTE)
    if(EXISTS ${path})
      set_source_files_properties(${path} PROPERTIES CORVALE_NO_UNITY TRUE)
      list(APPEND xlib ${path})
    endif()
  endforeach()
  get_target_property(sources ${target} SOURCES)
  set(batched)
  set(sources_batched)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE)
    get_source_file_property(no_unity ${path} CORVALE_NO_UNITY)
    if(path MATCHES "\\.cpp$" AND NOT path MATCHES "_AVX(2|512)\\.cpp$" AND NOT no_unity
       AND path MATCHES "^${PROJECT_SOURCE_DIR}/")
      list(APPEND batched ${path})
    endif()
  endforeach()
  # The XLIB batches come first: their files, once built alone, were linked before every batch, and
  # the order of the objects is the order in which the tests register (and so which of a sharded
  # executable's entries runs each of them).
  set(outputs)
  list(LENGTH xlib xlib_count)
  if(xlib_count GREATER 1)
    corvale_unity_batches(${target} x XLIB ${xlib})
  endif()
  list(LENGTH batched count)
  if(count GREATER 1)
    corvale_unity_batches(${target} "" "" ${batched})
  endif()
  if(NOT outputs)
    return()
  endif()
  # The originals stay in the target (for editors) but are compiled only through their batch.
  set_source_files_properties(${sources_batched} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${outputs} PROPERTIES INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR})
  target_sources(${target} PRIVATE ${outputs})
endfunction()

# corvale_area(NAME [DEPS ...] [LIBS ...] [SUBDIRS ...] [NO_UNITY ...]): one static library per folder of library/,
# built from every source file in that folder and in the listed subfolders that belong to it, so
# adding a file needs no edit here.
function(corvale_area name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;SUBDIRS;NO_UNITY" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(subdir ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  # Kernel bodies for one instruction-set level live in files named after it and are compiled for
  # that level only; the dispatch picks the body at run time.
  foreach(source ${sources})
    if(source MATCHES "_AVX2\\.cpp$")
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma;-mbmi2")
    elseif(source MATCHES "_AVX512\\.cpp$")
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512bw;-mavx2;-mfma;-mbmi2")
    endif()
  endforeach()
  set(deps)
  foreach(dep ${ARG_DEPS})
    list(APPEND deps corvale_${dep})
  endforeach()
  # An area whose files are all headers so far is an interface library.
  if(sources)
    add_library(corvale_${name} STATIC ${sources})
    corvale_unity(corvale_${name} NO_UNITY ${ARG_NO_UNITY})
    # The shipped build pads no jump target or loop start to 16 bytes: the padding spread a steady
    # block's code over more cache lines than its instructions fill (a block runs each loop a few
    # times only), and a host's audio thread finds most of those lines cold. The link takes the
    # alignment each function was compiled with, so it is set here and not on the module's link.
    # Thread-local variables are reached through TLS descriptors: in a module a host loads, the
    # default model calls __tls_get_addr for every access, a few times in each block.
    if(CORVALE_LTO)
      target_compile_options(corvale_${name} PRIVATE -flto=auto -ffat-lto-objects -fno-semantic-interposition
                             -falign-loops=1 -falign-jumps=1 -falign-labels=1 -mtls-dialect=gnu2)
    endif()
    set(scope PUBLIC)
  else()
    add_library(corvale_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(corvale_${name} ${scope} ${PROJECT_SOURCE_DIR}/library)
  target_link_libraries(corvale_${name} ${scope} ${deps} ${ARG_LIBS})
  # The fuzz build instruments and links every area from this list.
  set_property(GLOBAL APPEND PROPERTY CORVALE_AREA_TARGETS corvale_${name})
endfunction()

# corvale_tests(AREA [LIBS ...] [SUBDIRS ...] [NO_UNITY ...] [XLIB ...] [SHARDS N]): one test executable per area from every file in
# tests/AREA and in the listed rooms of it (NO_UNITY and XLIB name files by their path from tests/AREA), with the shared test support of tests/support (the realtime checker and its allocation
# hooks, and the main function, which gives a run outside CTest a data root of its own). XLIB names the files that include Xlib: they are batched among themselves (corvale_unity). SHARDS splits a long-running executable's tests into N CTest entries (GoogleTest's own
# sharding), which CTest runs side by side.
# The sanitizer options of every test entry (see corvale_tests).
set(CORVALE_TEST_SANITIZER_ENVIRONMENT
  "ASAN_OPTIONS=string_append::detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=string_append::halt_on_error=1:print_stacktrace=1")

function(corvale_tests area)
  cmake_parse_arguments(ARG "XTEST;PRIVATE_DISPLAY" "SHARDS" "LIBS;NO_UNITY;XLIB;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  foreach(subdir ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${area}/${subdir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    return()
  endif()
  if(NOT TARGET corvale_test_support)
    file(GLOB support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
    # The support's own tests build into one area's executable (tests/CMakeLists.txt), not every one.
    list(FILTER support EXCLUDE REGEX "Test\\.cpp$")
    add_library(corvale_test_support OBJECT ${support})
    target_include_directories(corvale_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(corvale_test_support PUBLIC corvale_core corvale_own_folder GTest::gtest)
  endif()
  add_executable(${area}_tests ${sources})
  set(no_unity)
  foreach(file ${ARG_NO_UNITY})
    list(APPEND no_unity ${CMAKE_CURRENT_SOURCE_DIR}/${area}/${file})
  endforeach()
  set(xlib)
  foreach(file ${ARG_XLIB})
    list(APPEND xlib ${CMAKE_CURRENT_SOURCE_DIR}/${area}/${file})
  endforeach()
  corvale_unity(${area}_tests BATCH ${CORVALE_TEST_BATCH} NO_UNITY ${no_unity} XLIB ${xlib})
  # In a Release build GCC 12 reports std::string's operator+ in the tests as an overlapping copy
  # and the kept-text test's terminator as written past its buffer: false alarms of the compiler's
  # at -O3 (the same files compile clean in the test builds, which run them under the sanitizers).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
     AND CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${area}_tests PRIVATE -Wno-restrict -Wno-stringop-overflow)
  endif()
  # In the sanitizer build the test files themselves compile without optimisation: it halves their
  # compile time, and the code they exercise (the libraries) keeps its optimisation level. Their
  # memory accesses are checked through calls into the AddressSanitizer runtime rather than inline
  # code: the same checks, a tenth less compile time for files that run briefly (the libraries keep
  # the inline checks, which run twice as fast).
  if(CORVALE_SANITIZE)
    target_compile_options(${area}_tests PRIVATE -O0 --param=asan-instrumentation-with-call-threshold=0)
  endif()
  target_include_directories(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Exported symbols let the realtime checker name the functions of a call stack.
  set_target_properties(${area}_tests PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${area}_tests PRIVATE corvale_test_support corvale_${area} ${ARG_LIBS} GTest::gtest GTest::gmock)
  # The sanitizer options the suite relies on go after any the caller set: extra options pass
  # through, and a report still fails the test. Tests keep the files the product writes to the
  # user's data folders (the FFT wisdom, configuration and settings files) inside the build folder,
  # one folder per test entry, since CTest runs the entries side by side. intercept_tls_get_addr=0:
  # this compiler's sanitizer runtime (GCC 12) takes a dynamic thread-local block that malloc placed
  # 16 bytes past a page start for an old glibc's block with a header and reads a made-up range from
  # the 16 bytes before it; LeakSanitizer's tracer then crashes at exit scanning that range for a
  # thread still alive (the loader tests dlopen the shipped objects, and the GL driver its
  # libraries, whose thread-locals are such blocks). The blocks stay reachable through the threads'
  # descriptors, which LeakSanitizer scans anyway. Each run works in a fresh folder below its
  # entry's root (tests/support/TestMain.cpp).
  set(environment "${CORVALE_TEST_SANITIZER_ENVIRONMENT}")
  if(ARG_SHARDS)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${area}_${shard} COMMAND ${area}_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${area}_${shard} PROPERTIES ENVIRONMENT_MODIFICATION
        "${environment};CORVALE_DATA_ROOT=set:${CMAKE_CURRENT_BINARY_DIR}/data-root/${area}_${shard};GTEST_TOTAL_SHARDS=set:${ARG_SHARDS};GTEST_SHARD_INDEX=set:${shard}")
    endforeach()
  else()
    set(command ${area}_tests)
    # Its windows take the keyboard focus, which is the whole X server's: on the shared server
    # they would take it from the XTest executables' popups, so it runs on a server of its own.
    if(ARG_PRIVATE_DISPLAY)
      set(command bash -c "source '${PROJECT_SOURCE_DIR}/tools/xvfb.sh' && run_on_private_xvfb \"$0\""
        $<TARGET_FILE:${area}_tests>)
    endif()
    add_test(NAME ${area} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${area} PROPERTIES ENVIRONMENT_MODIFICATION
      "${environment};CORVALE_DATA_ROOT=set:${CMAKE_CURRENT_BINARY_DIR}/data-root/${area}")
  endif()
  # Executables that inject input with XTest move the one pointer and keyboard of the shared X
  # server: they hold one lock, so no two of them run at once.
  if(ARG_XTEST)
    if(ARG_SHARDS)
      foreach(shard RANGE ${last})
        set_tests_properties(${area}_${shard} PROPERTIES RESOURCE_LOCK corvale_xtest_input)
      endforeach()
    else()
      set_tests_properties(${area} PROPERTIES RESOURCE_LOCK corvale_xtest_input)
    endif()
  endif()
endfunction()
