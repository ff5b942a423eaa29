# Holds a program's --help against its manual page's source in README (cmake/man_page.awk):
# the options ("--name") and, for the base tool, the commands that each names must be the
# same, and --version must print "PAGE VERSION". PROGRAM is the program, PAGE its name.
execute_process(COMMAND ${AWK} -v page=${PAGE} -v mode=words
                        -f ${CMAKE_CURRENT_LIST_DIR}/man_page.awk ${README}
                OUTPUT_VARIABLE _pvx_readme RESULT_VARIABLE _pvx_result)
if(NOT _pvx_result EQUAL 0)
  message(FATAL_ERROR "README could not be read for ${PAGE}")
endif()
string(REGEX MATCHALL "[^\n]+" _pvx_readme "${_pvx_readme}")
list(REMOVE_DUPLICATES _pvx_readme)
list(SORT _pvx_readme)

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE _pvx_help RESULT_VARIABLE _pvx_result)
if(NOT _pvx_result EQUAL 0)
  message(FATAL_ERROR "${PAGE} --help ended with ${_pvx_result}")
endif()
string(REGEX MATCHALL "--[a-z][a-z-]*" _pvx_words "${_pvx_help}")
# The base tool's commands: "  stats  BASE_FOLDER ...".
string(REGEX MATCHALL "\n  [a-z]+ +BASE_FOLDER" _pvx_commands "${_pvx_help}")
foreach(_pvx_command IN LISTS _pvx_commands)
  string(REGEX MATCH "[a-z]+" _pvx_command "${_pvx_command}")
  list(APPEND _pvx_words ${_pvx_command})
endforeach()
list(REMOVE_DUPLICATES _pvx_words)
list(SORT _pvx_words)

if(NOT _pvx_words STREQUAL _pvx_readme)
  message(FATAL_ERROR "${PAGE}: --help names [${_pvx_words}], its manual page in README.md "
                      "names [${_pvx_readme}]")
endif()

execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE _pvx_version
                RESULT_VARIABLE _pvx_result)
if(NOT _pvx_result EQUAL 0 OR NOT _pvx_version STREQUAL "${PAGE} ${VERSION}\n")
  message(FATAL_ERROR "${PAGE} --version printed '${_pvx_version}' (${_pvx_result})")
endif()
message(STATUS "${PAGE}: ${_pvx_words}")
