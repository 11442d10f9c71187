# The benchmark's --table mode prints the error list as the results window copies it: the title
# line, then per row the line, check, result and comment, tab-separated, and reports its time.
# With --sort COLUMN [--descending] it sorts the list first as a click on that column's heading
# sorts it (rows of equal keys in their order) and reports the sort's time; a column it does not
# know, or --sort without --table, is refused with exit status 2.
# cmake -DBENCH=<varnolt-bench> -DWORK=<scratch folder> -P TableBenchCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/dates.ged
  "0 HEAD\n1 SOUR TEST\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n1 SUBM @U1@\n"
  "0 @U1@ SUBM\n1 NAME Tester\n"
  "0 @I1@ INDI\n1 BIRT\n2 DATE 12.5.1900\n"
  "0 @I2@ INDI\n1 BIRT\n2 DATE 1 JAN 1900\n"
  "0 @I3@ INDI\n1 DEAT\n2 DATE 3.4.1950\n0 TRLR\n")
execute_process(COMMAND ${BENCH} --table --threads 1 ${WORK}/dates.ged
  OUTPUT_VARIABLE table ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--table ended with '${status}', not 0:\n${errors}")
endif()
set(expected
  "Zeile\tPrüfung\tErgebnis\tKommentar\n"
  "12\tFehler in INDI-Record @I1@\tFehler\tDie Angabe zu <DATE_VALUE>ist unzulässig.\n"
  "18\tFehler in INDI-Record @I3@\tFehler\tDie Angabe zu <DATE_VALUE>ist unzulässig.\n")
string(CONCAT expected ${expected})
if(NOT table STREQUAL expected)
  message(FATAL_ERROR "--table printed\n${table}\ninstead of\n${expected}")
endif()
if(NOT errors MATCHES "table \\(error list as copied\\): [0-9.]+ s, 2 rows")
  message(FATAL_ERROR "--table did not report the copy's time and rows:\n${errors}")
endif()

file(WRITE ${WORK}/unsorted.ged
  "0 HEAD\n1 SOUR TEST\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n1 SUBM @U1@\n"
  "0 @U1@ SUBM\n1 NAME Tester\n"
  "0 @I2@ INDI\n1 BIRT\n2 DATE 12.5.1900\n"
  "0 @I10@ INDI\n1 BIRT\n2 DATE 3.4.1950\n"
  "0 @I1@ INDI\n1 DEAT\n2 DATE 1.1.1800\n0 TRLR\n")
set(title "Zeile\tPrüfung\tErgebnis\tKommentar\n")
set(comment "Fehler\tDie Angabe zu <DATE_VALUE>ist unzulässig.\n")
set(i2 "12\tFehler in INDI-Record @I2@\t${comment}")
set(i10 "15\tFehler in INDI-Record @I10@\t${comment}")
set(i1 "18\tFehler in INDI-Record @I1@\t${comment}")
# "@I10@" before "@I1@": the texts compare byte by byte, and "0" comes before "@".
foreach(case "check;${title}${i10}${i1}${i2}"
             "check --descending;${title}${i2}${i1}${i10}"
             "line --descending;${title}${i1}${i10}${i2}"
             "comment;${title}${i2}${i10}${i1}")
  list(GET case 0 sort)
  list(GET case 1 expected)
  separate_arguments(sort)
  execute_process(COMMAND ${BENCH} --table --threads 1 --sort ${sort} ${WORK}/unsorted.ged
    OUTPUT_VARIABLE table ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "--sort ${sort} ended with '${status}', not 0:\n${errors}")
  endif()
  if(NOT table STREQUAL expected)
    message(FATAL_ERROR "--sort ${sort} printed\n${table}\ninstead of\n${expected}")
  endif()
  if(NOT errors MATCHES "sort \\(error list, column [0-3], (a|de)scending\\): [0-9.]+ s, cpu [0-9.]+ s")
    message(FATAL_ERROR "--sort ${sort} did not report the sort's time:\n${errors}")
  endif()
endforeach()
# A thread count that is no count, also one past the range of a number, is refused.
foreach(bad "--table;--sort;name" "--sort;check" "--table;--descending" "--table;--threads;0"
            "--table;--threads;99999999999" "--table;--threads;4294967297" "--table;--threads;2x")
  execute_process(COMMAND ${BENCH} ${bad} ${WORK}/unsorted.ged OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 2)
    message(FATAL_ERROR "'${bad}' ended with '${status}', not 2")
  endif()
endforeach()
