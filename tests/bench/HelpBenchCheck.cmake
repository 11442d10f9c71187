# The benchmark explains itself: --help prints every mode and exits 0; an argument that begins with
# "-" and is no option is refused with exit status 2 and named, never taken as a file name.
# cmake -DBENCH=<varnolt-bench> -DSAMPLE=<a .ged file> -DWORK=<scratch folder> -P HelpBenchCheck.cmake
execute_process(COMMAND ${BENCH} --help OUTPUT_VARIABLE help ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--help ended with '${status}', not 0:\n${errors}")
endif()
# The help as one line, whatever its line breaks.
string(REGEX REPLACE "\n *" " " flat "${help}")
# Every exit status is explained, the reported failure's (3) too.
if(NOT flat MATCHES "Exit status: 0 done;.*1 the file.*the source folder does not exist.*2 bad arguments.*;.*3 a failure was reported")
  message(FATAL_ERROR "--help does not list the exit statuses 0, 1, 2 and 3:\n${help}")
endif()
# What the conversion refuses: a copy over any original the run reads, not only its own source.
if(NOT flat MATCHES "a copy over any original it reads \\(its own or another's\\) is refused without --replace-originals")
  message(FATAL_ERROR "--help does not say which conversions are refused:\n${help}")
endif()
foreach(mode --lines --language --findings --table --version --addendum --threads --repair --persons --given --hits
             --copy-hits --replace --regex --ignore-case --anonymise --after-year --convert --ged-only --skip-unknown
             --replace-originals)
  string(FIND "${help}" "${mode}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "--help does not name ${mode}:\n${help}")
  endif()
endforeach()

# The usage printed with a refusal names every mode and option that --help lists.
execute_process(COMMAND ${BENCH} --no-such-option OUTPUT_QUIET ERROR_VARIABLE usage)
foreach(mode --lines --language --findings --table --version --addendum --threads --sort --descending --repair
             --persons --given --hits --copy-hits --replace --regex --ignore-case --anonymise --after-year --convert
             --ged-only --skip-ansel --header-note --suffix --subfolders --skip-unknown --replace-originals --help)
  string(FIND "${help}" "${mode}" inHelp)
  string(FIND "${usage}" "${mode}" inUsage)
  if(inHelp EQUAL -1 OR inUsage EQUAL -1)
    message(FATAL_ERROR "${mode} is not named by both --help and the usage:\n${help}\n${usage}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/source ${WORK}/target)
# Each case: the arguments, separated by "|"; the option the message must name.
set(cases
  "--no-such-option|--no-such-option"
  "-x|-x"
  "--lines|--bogus|${SAMPLE}|--bogus"
  "--findings|${SAMPLE}|-v|-v"
  "--convert|${WORK}/source|${WORK}/target|--bogus|--bogus"
  "--convert|${WORK}/source|${WORK}/target|-x|-x")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" args "${case}")
  list(POP_BACK args named)
  execute_process(COMMAND ${BENCH} ${args} OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 2)
    message(FATAL_ERROR "'${args}' ended with '${status}', not 2:\n${errors}")
  endif()
  if(NOT errors MATCHES "unknown option ${named}" OR NOT errors MATCHES "usage: varnolt-bench")
    message(FATAL_ERROR "'${args}' did not name ${named} with the usage:\n${errors}")
  endif()
endforeach()
