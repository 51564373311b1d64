# The first block after a resume finds what it reads in a core's own cache of 512 KB: callgrind's
# cache simulation with a last level of 512 KB (8 ways, 64-byte lines) over BlockInstructions'
# resume mode, 20 resumes each after a second of blocks. Each first block is a dump of its own; the
# least of their missed lines (code, data read first, data written first) is at most LIMIT. The
# least, as each block is taken at its least over passes elsewhere: callgrind runs the plug-in's
# tick thread between the audio thread's instructions on its one simulated cache, where a machine
# runs it on another core, and the busier the machine, the more first blocks it lands in.
#   cmake -DVALGRIND=<valgrind> -DTOOL=<BlockInstructions> -DPLUGIN=<VST2 object> -DOUT=<file>
#         -DLIMIT=<lines> -P CheckFirstBlockMissesTest.cmake

cmake_minimum_required(VERSION 3.22)
file(REMOVE ${OUT})
execute_process(COMMAND ${VALGRIND} --tool=callgrind --collect-atstart=no --combine-dumps=yes --cache-sim=yes
  --LL=524288,8,64 --callgrind-out-file=${OUT} ${TOOL} ${PLUGIN} 64 resume
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result OR NOT EXISTS ${OUT})
  message(FATAL_ERROR "callgrind over ${TOOL} failed (${result}): ${output}")
endif()

file(STRINGS ${OUT} lines REGEX "^(events|totals):")
set(misses "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[a-z]+: *" "" values "${line}")
  string(REGEX REPLACE " +" ";" values "${values}")
  if(line MATCHES "^events:")
    list(FIND values Ir ir)
    list(FIND values ILmr il)
    list(FIND values DLmr dr)
    list(FIND values DLmw dw)
    if(ir LESS 0 OR il LESS 0 OR dr LESS 0 OR dw LESS 0)
      message(FATAL_ERROR "No cache events in ${OUT}: ${line}")
    endif()
    continue()
  endif()
  # The last part holds what ran after the last counted block: nothing.
  list(GET values ${ir} instructions)
  if(instructions LESS 1000)
    continue()
  endif()
  list(GET values ${il} code)
  list(GET values ${dr} reads)
  list(GET values ${dw} writes)
  math(EXPR sum "${code} + ${reads} + ${writes}")
  list(APPEND misses ${sum})
endforeach()

list(LENGTH misses count)
if(NOT count EQUAL 20)
  message(FATAL_ERROR "Expected 20 first blocks in ${OUT}, found ${count}")
endif()
list(SORT misses COMPARE NATURAL)
list(GET misses 0 least)
string(REPLACE ";" " " shown "${misses}")
message(STATUS "Missed lines of the first block after each resume (512 KB): ${shown}; least ${least}, at most ${LIMIT}")
if(least GREATER LIMIT)
  message(FATAL_ERROR "The first block after a resume misses at least ${least} lines of a 512 KB cache (least of "
    "20), more than ${LIMIT}: what the end of the set-up brings into the cache no longer holds what the block reads")
endif()
