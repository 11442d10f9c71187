# The benchmark's --hits and --replace modes on a valid pattern that reaches the engine's limit:
# the notice says the search was stopped (text 670), never that the pattern is faulty.
# cmake -DBENCH=<varnolt-bench> -DPRLIMIT=<prlimit> [-DSANITIZE=address|thread] -DWORK=<scratch folder> -P SearchBenchCheck.cmake
file(MAKE_DIRECTORY ${WORK})
string(REPEAT "a" 40 many)
file(WRITE ${WORK}/costly.ged "0 HEAD\n1 CHAR UTF-8\n0 @N1@ NOTE ${many}!\n0 TRLR\n")
set(stopped "notice: Die Suche wurde abgebrochen: Das Suchmuster ist für diese Datei zu aufwendig.")
foreach(mode hits replace)
  if(mode STREQUAL "hits")
    set(args --hits "(a+)+$" --regex)
  else()
    set(args --replace "(a+)+$" x --regex)
  endif()
  execute_process(COMMAND ${BENCH} ${args} ${WORK}/costly.ged
    OUTPUT_VARIABLE out ERROR_VARIABLE log RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "--${mode} ended with ${status}:\n${log}")
  endif()
  string(FIND "${log}" "${stopped}" at)
  if(at EQUAL -1 OR log MATCHES "Fehlerhaft")
    message(FATAL_ERROR "--${mode} did not say the search was stopped at its limit:\n${log}")
  endif()
endforeach()

# A line end in the replacement becomes a blank: --replace prints as many lines as the file holds.
file(WRITE ${WORK}/family.ged "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n")
execute_process(COMMAND ${BENCH} --replace Berg "Ber\ng" ${WORK}/family.ged
  OUTPUT_VARIABLE out ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out STREQUAL "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Ber g/\n0 TRLR\n")
  message(FATAL_ERROR "--replace with a line end in the replacement (status ${status}) printed:\n${out}\n${log}")
endif()

# The count is of the lines whose text changed: a blank before a line is dropped as at the load.
set(family "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n")
foreach(case "^=0" "^|Berg=1")
  string(REGEX MATCH "^(.*)=([0-9]+)$" matched "${case}")
  set(search "${CMAKE_MATCH_1}")
  set(count "${CMAKE_MATCH_2}")
  execute_process(COMMAND ${BENCH} --replace ${search} " " --regex ${WORK}/family.ged
    OUTPUT_VARIABLE out ERROR_VARIABLE log RESULT_VARIABLE status)
  string(FIND "${log}" "notice: Es wurden ${count} Zeilen verändert.\n" notice)
  string(FIND "${log}" "replace all: ${count} lines changed" changed)
  string(REPLACE "Berg" " " after "${family}")
  if(count EQUAL 0)
    set(after "${family}")
  endif()
  if(NOT status EQUAL 0 OR notice EQUAL -1 OR changed EQUAL -1 OR NOT out STREQUAL after)
    message(FATAL_ERROR "--replace '${search}' by a blank ended with ${status}:\n${out}\n${log}")
  endif()
endforeach()

# A group number no pattern can have is a faulty replacement, with a match and without: the
# notices, the lines as they were, never an abort.
foreach(replacement "X$3000000000" "X\${99999999999}")
  foreach(search a q)
    execute_process(COMMAND ${BENCH} --replace ${search} ${replacement} --regex ${WORK}/family.ged
      OUTPUT_VARIABLE out ERROR_VARIABLE log RESULT_VARIABLE status)
    string(FIND "${log}" "notice: Fehlerhafte Regular Expression.\nnotice: Es wurden 0 Zeilen verändert." at)
    if(NOT status EQUAL 0 OR at EQUAL -1
       OR NOT out STREQUAL "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n")
      message(FATAL_ERROR "--replace ${search} ${replacement} ended with ${status}:\n${out}\n${log}")
    endif()
  endforeach()
endforeach()

# A replace-all whose result would pass 4 GiB (a pattern that matches the empty string, or a
# letter, on a line of 140,000 letters, each replaced by the search field's 32,767 characters) is
# refused before any line is made: exit status 4 and the notice, within 1.5 GB of address space,
# never an abort for want of memory.
string(REPEAT "e" 140000 letters)
file(WRITE ${WORK}/long.ged "0 HEAD\n1 CHAR UTF-8\n0 @N1@ NOTE ${letters}\n0 TRLR\n")
string(REPEAT "X" 32767 pasted)
set(refused "notice: Es wurde nichts ersetzt: Das Ergebnis wäre größer als 4 GB")
# A sanitizer reserves terabytes of address space for its shadow memory and cannot start under the
# cap, and its allocator grants far more than 1.5 GB at once unless told otherwise: there each
# allocation is capped instead (a result built whole would end in the sanitizer's report).
set(cap ${PRLIMIT} --as=1500000000)
if(SANITIZE)
  set(cap "")
  set(variable ASAN_OPTIONS)
  if(SANITIZE STREQUAL "thread")
    set(variable TSAN_OPTIONS)
  endif()
  set(options "$ENV{${variable}}")
  if(options)
    string(APPEND options ":")
  endif()
  set(ENV{${variable}} "${options}max_allocation_size_mb=1500")
endif()
foreach(search "x*" "e")
  set(regex "")
  if(search STREQUAL "x*")
    set(regex --regex)
  endif()
  execute_process(COMMAND ${cap} ${BENCH} --replace ${search} ${pasted} ${regex} ${WORK}/long.ged
    OUTPUT_VARIABLE out ERROR_VARIABLE log RESULT_VARIABLE status)
  string(FIND "${log}" "${refused}" at)
  if(NOT status EQUAL 4 OR at EQUAL -1 OR NOT out STREQUAL "")
    string(SUBSTRING "${log}" 0 2000 log)
    message(FATAL_ERROR "--replace ${search} with a long replacement ended with ${status}:\n${log}")
  endif()
endforeach()
