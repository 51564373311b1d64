# The benchmark runner on a processor limited to AVX2 (CORVALE_BENCH_LEVEL=8): no row of an
# AVX-512 body is registered, the AVX2 rows are, and the run says once on the standard error which
# bodies it left out and why.
#   cmake -DBENCH=<corvale_bench> -P CheckBenchLevelsTest.cmake

cmake_minimum_required(VERSION 3.22)
execute_process(COMMAND ${CMAKE_COMMAND} -E env CORVALE_BENCH_LEVEL=8 ${BENCH} --benchmark_list_tests
  RESULT_VARIABLE result OUTPUT_VARIABLE rows ERROR_VARIABLE errors)
if(result)
  message(FATAL_ERROR "${BENCH} --benchmark_list_tests failed (${result}): ${errors}")
endif()
string(REGEX MATCHALL "[^\n]*/AVX512[^\n]*" wide "${rows}")
list(LENGTH wide wideCount)
string(REGEX MATCHALL "[^\n]*/AVX2/[^\n]*" avx2 "${rows}")
list(LENGTH avx2 avx2Count)
string(REGEX MATCHALL "Left out: [^\n]*" notes "${errors}")
list(LENGTH notes noteCount)
if(wideCount GREATER 0 OR avx2Count EQUAL 0 OR NOT noteCount EQUAL 1
   OR NOT notes MATCHES "AVX512 bodies, which need level 9 or more: CORVALE_BENCH_LEVEL limits the run to level 8")
  message(FATAL_ERROR "At level 8: ${wideCount} AVX-512 rows (expected none), ${avx2Count} AVX2 rows, "
    "${noteCount} notes (expected one): ${notes}")
endif()
