# The benchmark's --table mode prints the error list as the results window copies it: the title
# line, then per row the line, check, result and comment, tab-separated, and reports its time.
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
