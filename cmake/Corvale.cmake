# corvale_area(NAME [DEPS ...] [LIBS ...] [SUBDIRS ...]): one static library per folder of library/,
# built from every source file in that folder and in the listed subfolders that belong to it, so
# adding a file needs no edit here.
function(corvale_area name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;SUBDIRS" ${ARGN})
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

# corvale_tests(AREA [LIBS ...]): one test executable per area from every file in tests/AREA, with
# the shared test support of tests/support (the realtime checker and its allocation hooks).
function(corvale_tests area)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT TARGET corvale_test_support)
    file(GLOB support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
    add_library(corvale_test_support OBJECT ${support})
    target_include_directories(corvale_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(corvale_test_support PUBLIC corvale_core GTest::gtest)
  endif()
  add_executable(${area}_tests ${sources})
  target_include_directories(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Exported symbols let the realtime checker name the functions of a call stack.
  set_target_properties(${area}_tests PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${area}_tests PRIVATE corvale_test_support corvale_${area} ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${area} COMMAND ${area}_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # The sanitizer options the suite relies on go after any the caller set: extra options pass
  # through, and a report still fails the test. Tests keep the files the product writes to the
  # user's data folders (the FFT wisdom, configuration and settings files) inside the build folder,
  # one folder per test executable, since CTest runs the executables side by side.
  set_tests_properties(${area} PROPERTIES ENVIRONMENT_MODIFICATION
    "ASAN_OPTIONS=string_append::detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=string_append::halt_on_error=1:print_stacktrace=1;CORVALE_DATA_ROOT=set:${CMAKE_CURRENT_BINARY_DIR}/data-root/${area}")
endfunction()
