# Every mode of the benchmark that prints its result to standard output ends with exit status 1
# and a line on standard error naming the failure when that output cannot be written: a full disk
# (/dev/full), a file-size limit (its signal ignored, so the write fails), a pipe whose reader has
# gone (its signal ignored too). A cut result never passes for a whole one.
# cmake -DBENCH=<varnolt-bench> -DPRLIMIT=<prlimit> -DWORK=<scratch folder> -P OutputBenchCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/source ${WORK}/target)
set(small "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n1 BIRT\n2 DATE 12.5.1900\n0 TRLR\n")
file(WRITE ${WORK}/small.ged "${small}")
file(WRITE ${WORK}/source/small.ged "${small}")
# About 1.5 MB of lines: far more than a pipe holds, so the writer outlives a reader that stops early.
string(REPEAT "0 @I1@ INDI\n1 NAME Anna /Berg/\n" 50000 persons)
file(WRITE ${WORK}/big.ged "0 HEAD\n1 CHAR UTF-8\n${persons}0 TRLR\n")

# Each case: the arguments, separated by "|".
set(cases
  "--lines|${WORK}/small.ged"
  "--findings|${WORK}/small.ged"
  "--table|${WORK}/small.ged"
  "--table|--sort|line|${WORK}/small.ged"
  "--repair|${WORK}/small.ged"
  "--persons|${WORK}/small.ged"
  "--hits|NAME|${WORK}/small.ged"
  "--copy-hits|NAME|${WORK}/small.ged"
  "--replace|Anna|Berta|${WORK}/small.ged"
  "--anonymise|given|${WORK}/small.ged"
  "--convert|${WORK}/source|${WORK}/target|--language|English"
  "--help")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" args "${case}")
  execute_process(COMMAND ${BENCH} ${args} OUTPUT_FILE /dev/full ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 1 OR NOT errors MATCHES "varnolt-bench: standard output not written: No space left on device\n")
    message(FATAL_ERROR "'${args}' onto a full disk ended with '${status}', not 1 with the failure named:\n${errors}")
  endif()
endforeach()

execute_process(COMMAND ${PRLIMIT} --fsize=1000 ${BENCH} --lines ${WORK}/big.ged
  OUTPUT_FILE ${WORK}/cut.txt ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT errors MATCHES "standard output not written: File too large\n")
  message(FATAL_ERROR "--lines past the file-size limit ended with '${status}', not 1 with the failure named:\n${errors}")
endif()

foreach(mode --lines --copy-hits|NAME --findings)
  string(REPLACE "|" ";" args "${mode}")
  execute_process(COMMAND ${BENCH} ${args} ${WORK}/big.ged COMMAND head -c 10
    OUTPUT_VARIABLE head ERROR_VARIABLE errors RESULTS_VARIABLE statuses)
  if(NOT statuses STREQUAL "1;0" OR NOT errors MATCHES "standard output not written: Broken pipe\n")
    message(FATAL_ERROR "'${args}' into a closed pipe ended with '${statuses}', not 1 with the failure named:\n${errors}")
  endif()
endforeach()
