# The benchmark's --copy-hits mode prints the text the hit list copies of all its rows: the hits'
# lines joined by line ends, none after the last (the no-hit row's text when nothing is found),
# and reports the time of that copy and of the copy of the whole text area.
# cmake -DBENCH=<varnolt-bench> -DWORK=<scratch folder> -P CopyHitsBenchCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/dates.ged
  "0 HEAD\n1 CHAR UTF-8\n"
  "0 @I1@ INDI\n1 NAME Jörg /Müller/\n1 BIRT\n2 DATE 12.5.1900\n"
  "0 @I2@ INDI\n1 BIRT\n2 DATE 1 JAN 1900\n"
  "0 @I3@ INDI\n1 DEAT\n2 DATE 3.4.1950\n0 TRLR\n")
foreach(case "DATE|2 DATE 12.5.1900\n2 DATE 1 JAN 1900\n2 DATE 3.4.1950|3"
             "müller|1 NAME Jörg /Müller/|1"
             "Schmidt|Keine Fundstellen|1")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 search)
  list(GET case 1 expected)
  list(GET case 2 rows)
  execute_process(COMMAND ${BENCH} --copy-hits ${search} ${WORK}/dates.ged
    OUTPUT_VARIABLE copied ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "--copy-hits ${search} ended with '${status}', not 0:\n${errors}")
  endif()
  if(NOT copied STREQUAL expected)
    message(FATAL_ERROR "--copy-hits ${search} printed\n'${copied}'\ninstead of\n'${expected}'")
  endif()
  if(NOT errors MATCHES "copy of the hit list: [0-9.]+ s, ${rows} rows"
     OR NOT errors MATCHES "copy of the text area: [0-9.]+ s, 13 rows")
    message(FATAL_ERROR "--copy-hits ${search} did not report the copies' times and rows:\n${errors}")
  endif()
endforeach()
