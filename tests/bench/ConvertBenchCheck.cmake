# The benchmark's --convert mode with the target folder equal to the source folder: refused with
# exit status 2 and a message naming --replace-originals, nothing written, unless that option is
# given. Then replacing an ANSEL file in place past a file-size limit: the write fails, so the run
# prints the failure the error handler was given and exits with status 3 (and is not ended by the
# limit's signal), logs no copy as saved and leaves the source whole.
# Then a target inside the source tree, and a folder with entries that are no files to convert,
# named with the program's own reasons. Then copies that would land on originals getting no copy of
# their own: not written, exit status 1. A refusal suggests --suffix only when it was not given; a
# source folder that does not exist is named and ends the run with exit status 1. A copy's folder
# that cannot be made is a failure (exit status 3); in place, the refusal counts names, and a file
# reached again through a link is converted and counted once.
# cmake -DBENCH=<varnolt-bench> -DPRLIMIT=<prlimit> -DWORK=<scratch folder> -P ConvertBenchCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(text "0 HEAD\n1 CHAR ANSEL\n")
foreach(i RANGE 80)
  string(APPEND text "0 @I${i}@ INDI\n1 NAME Anna /Muster/\n")
endforeach()
string(APPEND text "0 TRLR\n")
file(WRITE ${WORK}/a.ged "${text}")

# The target named another way ("work/../work") is the same folder.
get_filename_component(name ${WORK} NAME)
execute_process(COMMAND ${BENCH} --convert ${WORK} ${WORK}/../${name} --language English
  OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT errors MATCHES "1 source files of this run would be replaced by copies.*--replace-originals")
  message(FATAL_ERROR "--convert over the originals was not refused (exit ${status}):\n${log}${errors}")
endif()
file(READ ${WORK}/a.ged after)
file(GLOB left LIST_DIRECTORIES true ${WORK}/*  ${WORK}/.*)
if(NOT after STREQUAL text OR NOT left STREQUAL "${WORK}/a.ged")
  message(FATAL_ERROR "a refused conversion wrote something: ${left}")
endif()

execute_process(COMMAND ${PRLIMIT} --fsize=1000 ${BENCH} --convert ${WORK} ${WORK} --replace-originals --language English
  OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 3)
  message(FATAL_ERROR "--convert past the file-size limit ended with '${status}', not 3:\n${log}${errors}")
endif()
if(NOT errors MATCHES "failure: ConvertDialog/GEDCOMdateiSichern: [^\n]*File too large")
  message(FATAL_ERROR "the failed write was not printed as a failure:\n${errors}")
endif()
if(NOT log MATCHES "No file saved")
  message(FATAL_ERROR "the log does not end with the English count line for no copy:\n${log}")
endif()
file(READ ${WORK}/a.ged after)
if(NOT after STREQUAL text)
  message(FATAL_ERROR "the source was changed by a failed conversion")
endif()
file(GLOB left LIST_DIRECTORIES true ${WORK}/*  ${WORK}/.*)
list(LENGTH left count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "a temporary was left behind: ${left}")
endif()

execute_process(COMMAND ${BENCH} --convert ${WORK} ${WORK} --language NoSuchLanguage
  OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "an unknown language was not refused (exit ${status})")
endif()

# A target inside the source tree: the copy of S/a.ged would land on the original S/sub/a.ged, a
# source of the run. Refused without --replace-originals, nothing written; with it, that original
# is converted before the copy replaces it, so its own copy S/sub/sub/a.ged keeps what it held.
set(tree ${WORK}/tree)
file(REMOVE_RECURSE ${tree})
set(anna "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna\n0 TRLR\n")
set(bert "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Bert\n0 TRLR\n")
foreach(target ${tree}/S/sub ${tree}/L/sub)
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/S/a.ged "${anna}")
  file(WRITE ${tree}/S/sub/a.ged "${bert}")
  file(CREATE_LINK S ${tree}/L SYMBOLIC)
  execute_process(COMMAND ${BENCH} --convert ${tree}/S ${target} --subfolders --language English
    OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 2 OR NOT errors MATCHES "1 source files of this run would be replaced by copies")
    message(FATAL_ERROR "--convert into ${target} over another original was not refused (exit ${status}):\n${log}${errors}")
  endif()
  file(READ ${tree}/S/sub/a.ged after)
  if(NOT after STREQUAL bert OR EXISTS ${tree}/S/sub/sub)
    message(FATAL_ERROR "a refused conversion into ${target} wrote something")
  endif()
  execute_process(COMMAND ${BENCH} --convert ${tree}/S ${target} --subfolders --replace-originals --language English
    OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
  file(READ ${tree}/S/sub/a.ged replaced)
  file(READ ${tree}/S/sub/sub/a.ged copy)
  if(NOT status EQUAL 0 OR NOT replaced STREQUAL anna OR NOT copy STREQUAL bert)
    message(FATAL_ERROR "--convert into ${target} lost the original it replaced (exit ${status}):\n${log}${errors}")
  endif()
endforeach()

# Every entry taken in and not converted is named with its reason, and counted at the end.
set(mixed ${WORK}/mixed)
file(REMOVE_RECURSE ${mixed})
file(WRITE ${mixed}/a.ged "${anna}")
file(CREATE_LINK loop.ged ${mixed}/loop.ged SYMBOLIC)
execute_process(COMMAND mkfifo ${mixed}/pipe.ged RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()
execute_process(COMMAND ${BENCH} --convert ${mixed} ${WORK}/mixed-out --language English
  OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0
   OR NOT log MATCHES "'${mixed}/loop.ged' not converted: links in a loop\n"
   OR NOT log MATCHES "'${mixed}/pipe.ged' not converted: not a regular file\n"
   OR NOT log MATCHES "One file saved\nFiles not converted: 2\n$"
   OR NOT errors MATCHES "3 files, 1 copies, 2 not converted")
  message(FATAL_ERROR "--convert did not name what it left out (exit ${status}):\n${log}${errors}")
endif()

# S/a.ged's copy would land on the ANSEL file S/sub/a.ged, which is skipped, and S/notes.txt's on
# S/sub/notes.txt, no GEDCOM file: neither copy is written, both are named and counted, exit 1.
set(tree ${WORK}/lost)
file(REMOVE_RECURSE ${tree})
set(bert "0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME Bert\n0 TRLR\n")
set(carl "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Carl\n0 TRLR\n")
set(dora "Dora: plain notes\n")
file(WRITE ${tree}/S/a.ged "${anna}")
file(WRITE ${tree}/S/sub/a.ged "${bert}")
file(WRITE ${tree}/S/notes.txt "${carl}")
file(WRITE ${tree}/S/sub/notes.txt "${dora}")
execute_process(COMMAND ${BENCH} --convert ${tree}/S ${tree}/S/sub --subfolders --skip-ansel --replace-originals
  --language English OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
set(lost "an original whose content would then be in no file")
if(NOT status EQUAL 1
   OR NOT log MATCHES "'${tree}/S/a.ged' not converted: its copy would replace '${tree}/S/sub/a.ged', ${lost}"
   OR NOT log MATCHES "'${tree}/S/notes.txt' not converted: its copy would replace '${tree}/S/sub/notes.txt', ${lost}"
   OR NOT log MATCHES "No file saved\nFiles not converted: 4\n$"
   OR NOT errors MATCHES "conversion: 2 copies could not be written")
  message(FATAL_ERROR "--convert wrote over originals without copies, or did not say so (exit ${status}):\n${log}${errors}")
endif()
foreach(pair "S/a.ged;anna" "S/sub/a.ged;bert" "S/notes.txt;carl" "S/sub/notes.txt;dora")
  list(GET pair 0 path)
  list(GET pair 1 variable)
  file(READ ${tree}/${path} after)
  if(NOT after STREQUAL "${${variable}}")
    message(FATAL_ERROR "${path} was changed by a conversion that wrote no copy of it")
  endif()
endforeach()
if(EXISTS ${tree}/S/sub/sub)
  message(FATAL_ERROR "a copy was written for files that were not converted")
endif()

# With --suffix given, the refusal does not suggest it.
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/S/a.ged "${anna}")
file(WRITE ${tree}/S/a_UTF-8.ged "${bert}")
execute_process(COMMAND ${BENCH} --convert ${tree}/S ${tree}/S --suffix --language English
  OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT errors MATCHES "1 source files of this run would be replaced by copies"
   OR errors MATCHES "--suffix")
  message(FATAL_ERROR "the refusal with --suffix given (exit ${status}) suggests it:\n${errors}")
endif()

foreach(missing ${WORK}/no-such-folder ${mixed}/a.ged)
  execute_process(COMMAND ${BENCH} --convert ${missing} ${WORK}/missing-out --language English
    OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 1 OR NOT errors MATCHES "source folder ${missing} (does not exist|is no folder)"
     OR EXISTS ${WORK}/missing-out)
    message(FATAL_ERROR "--convert from ${missing} was not refused as no folder (exit ${status}):\n${log}${errors}")
  endif()
endforeach()

# A copy whose folder cannot be made (a file stands where it goes) is a failure as a failed write
# is: the folder is named, the copy with the system's reason, counted; exit status 3.
set(tree ${WORK}/nofolder)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/S/sub/y.ged "${anna}")
file(WRITE ${tree}/T/sub "no folder")
execute_process(COMMAND ${BENCH} --convert ${tree}/S ${tree}/T --subfolders --language English
  OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 3
   OR NOT log MATCHES "Destination path '${tree}/T/sub' could not be generated.\nFile '${tree}/T/sub/y.ged' could not be saved: cannot be written \\(Not a directory\\)\n"
   OR NOT log MATCHES "No file saved\nFiles not converted: 1\n$"
   OR NOT errors MATCHES "failure: ConvertDialog/GEDCOMdateiSichern: [^\n]*T/sub")
  message(FATAL_ERROR "--convert into a folder that cannot be made (exit ${status}):\n${log}${errors}")
endif()

# In place, the refusal counts the names a copy replaces: a.ged with its hard links b.ged and
# sub/c.ged, and d.ged, are four; the link l.ged to a.ged stays a link. The run converts the file
# that l.ged leads to once, and saves four copies.
set(tree ${WORK}/names)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/a.ged "0 HEAD\n1 CHAR ANSI\n0 @I1@ INDI\n1 NAME Anna\n0 TRLR\n")
file(WRITE ${tree}/d.ged "0 HEAD\n1 CHAR ANSI\n0 @I1@ INDI\n1 NAME Dora\n0 TRLR\n")
file(MAKE_DIRECTORY ${tree}/sub)
file(CREATE_LINK ${tree}/a.ged ${tree}/b.ged)
file(CREATE_LINK ${tree}/a.ged ${tree}/sub/c.ged)
file(CREATE_LINK a.ged ${tree}/l.ged SYMBOLIC)
execute_process(COMMAND ${BENCH} --convert ${tree} ${tree} --subfolders --language English
  OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT errors MATCHES "4 source files of this run would be replaced by copies")
  message(FATAL_ERROR "the refusal does not count the names replaced (exit ${status}):\n${log}${errors}")
endif()
execute_process(COMMAND ${BENCH} --convert ${tree} ${tree} --subfolders --replace-originals --language English
  OUTPUT_VARIABLE log ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REGEX MATCHALL "Coding [^\n]*" codings "${log}")
if(NOT status EQUAL 0 OR NOT log MATCHES "Four files saved\n$"
   OR NOT codings STREQUAL "Coding ANSI detected and converted;Coding ANSI detected and converted;Coding ANSI detected and converted;Coding ANSI detected and converted")
  message(FATAL_ERROR "--convert in place named or counted a file twice (exit ${status}):\n${log}${errors}")
endif()
