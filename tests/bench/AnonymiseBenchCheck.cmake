# The benchmark's --anonymise mode on a tiny file: the printed line table, line for line, and an
# unknown option word refused with a message and a non-zero exit.
# cmake -DBENCH=<varnolt-bench> -DDATA=<tests/data/anonymise> -DOUT=<scratch file> -P AnonymiseBenchCheck.cmake
execute_process(
  COMMAND ${BENCH} --anonymise given,surname,dates,notes,occupation,files,contacts --after-year 1920 ${DATA}/tiny.ged
  OUTPUT_FILE ${OUT} ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--anonymise ended with ${status}:\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${DATA}/tiny-anonymised.txt RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  file(READ ${OUT} got)
  message(FATAL_ERROR "--anonymise printed other lines than tiny-anonymised.txt:\n${got}")
endif()

execute_process(COMMAND ${BENCH} --anonymise given,nicknames ${DATA}/tiny.ged
  OUTPUT_QUIET ERROR_VARIABLE log RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT log MATCHES "unknown option \"nicknames\"")
  message(FATAL_ERROR "an unknown option word was not refused (exit ${status}):\n${log}")
endif()
