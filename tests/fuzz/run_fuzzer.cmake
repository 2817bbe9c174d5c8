# SPDX-License-Identifier: MIT
# Runs one fuzzer for SECONDS on a scratch copy of its seeds (libFuzzer adds what it finds to
# the corpus it is given). Fails on a crash, a sanitizer report, a leak or a slow input; the
# input that did it is left in WORK/artifacts.
#   cmake -DFUZZER=... -DSEEDS=... -DWORK=... -DSECONDS=... -DMAX_LEN=... [-DOPTIONS=a;b]
#         -P run_fuzzer.cmake
foreach(var FUZZER SEEDS WORK SECONDS MAX_LEN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_fuzzer.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(GLOB seeds ${SEEDS}/*)
if(NOT seeds)
  message(FATAL_ERROR "no seeds in ${SEEDS}")
endif()
file(COPY ${seeds} DESTINATION ${WORK}/corpus)

execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=5 -max_len=${MAX_LEN}
          -print_final_stats=1 ${OPTIONS} -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE result)
file(GLOB artifacts ${WORK}/artifacts/*)
if(NOT result EQUAL 0 OR artifacts)
  message(FATAL_ERROR "${FUZZER} failed (exit ${result}); inputs: ${artifacts}")
endif()
