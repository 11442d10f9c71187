# The benchmark's --findings mode over every sample under GEDCOM 5.5, 5.5.1 and both addenda: no
# check may fail on real data. A failure is printed as "failure: <location>: <message>" and makes
# the exit status 3.
# cmake -DBENCH=<varnolt-bench> -DSAMPLES=<folder> -P FindingsBenchCheck.cmake
file(GLOB samples ${SAMPLES}/*.ged ${SAMPLES}/*.GED)
list(LENGTH samples count)
if(count EQUAL 0)
  message(FATAL_ERROR "no samples in ${SAMPLES}")
endif()
foreach(sample ${samples})
  foreach(choice "--version;5.5" "--version;5.5.1" "--addendum;1" "--addendum;2")
    execute_process(COMMAND ${BENCH} --findings ${choice} ${sample}
      OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(REGEX MATCHALL "failure: [^\n]*" failures "${errors}")
    if(NOT status EQUAL 0 OR failures)
      message(FATAL_ERROR "${sample} ${choice}: exit ${status}\n${failures}")
    endif()
  endforeach()
endforeach()
