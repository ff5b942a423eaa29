# Installs the build folder BUILD twice below the empty folder WORK: as the portable folder
# (`cmake --install`, everything the portable folder has always held and nothing more) and as
# the Debian package's tree (the component "deb" with the prefix /usr, as CPack installs it).
# Fails when either holds other files than it should.
file(REMOVE_RECURSE ${WORK})

# Runs the install command given after `want` and holds the files below `folder` to `want`.
function(pvx_install what folder want)
  execute_process(COMMAND ${ARGN} OUTPUT_QUIET RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "Installing ${what} failed: ${_result}")
  endif()
  file(GLOB_RECURSE _files RELATIVE ${folder} ${folder}/*)
  list(SORT _files)
  if(NOT _files STREQUAL want)
    message(FATAL_ERROR "${what} holds\n  ${_files}\ninstead of\n  ${want}")
  endif()
endfunction()

pvx_install("the portable folder" ${WORK}/portable
            "PVX.ini;parlovex;parlovex-base;parlovex-import;parlovex.desktop;parlovex.svg"
            ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/portable)
pvx_install("the package" ${WORK}/package
            "usr/bin/parlovex;usr/bin/parlovex-base;usr/bin/parlovex-import;usr/share/applications/parlovex.desktop;usr/share/icons/hicolor/scalable/apps/parlovex.svg;usr/share/man/man1/parlovex-base.1.gz;usr/share/man/man1/parlovex-import.1.gz;usr/share/man/man1/parlovex.1.gz;usr/share/parlovex/PVX.ini"
            ${CMAKE_COMMAND} -E env DESTDIR=${WORK}/package
            ${CMAKE_COMMAND} --install ${BUILD} --component deb --prefix /usr)
file(READ ${WORK}/package/usr/share/applications/parlovex.desktop _entry)
if(NOT _entry MATCHES "\nExec=parlovex\n" OR NOT _entry MATCHES "\nIcon=parlovex\n"
   OR _entry MATCHES "\nPath=")
  message(FATAL_ERROR "The package's desktop entry:\n${_entry}")
endif()
file(REMOVE_RECURSE ${WORK})
