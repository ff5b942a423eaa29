# Writes the manual page PAGE (section 1) to OUT and its gzipped copy to OUT.gz, from the passages
# of README marked for it (cmake/man_page.awk). AWK and GZIP are the programs; SUMMARY is the
# page's one-line description and VERSION the program's version.
get_filename_component(_pvx_folder ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${_pvx_folder})
execute_process(
  COMMAND ${AWK} -v page=${PAGE} -v summary=${SUMMARY} -v version=${VERSION}
          -f ${CMAKE_CURRENT_LIST_DIR}/man_page.awk ${README}
  OUTPUT_FILE ${OUT}
  RESULT_VARIABLE _pvx_result)
if(NOT _pvx_result EQUAL 0)
  message(FATAL_ERROR "The manual page ${PAGE} could not be made: ${_pvx_result}")
endif()
# -n leaves the name and time out, so that the same page gives the same bytes.
execute_process(COMMAND ${GZIP} -9nc ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE _pvx_result)
if(NOT _pvx_result EQUAL 0)
  message(FATAL_ERROR "The manual page ${PAGE} could not be compressed: ${_pvx_result}")
endif()
