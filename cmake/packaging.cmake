# The program as Linux users install it: `--version` on the three programs, their manual pages
# made from README.md, and a Debian package made by CPack in the build folder
# (`cpack -G DEB`). The portable folder of `cmake --install` is not changed by any of this: the
# package's files belong to the install component "deb", which only CPack installs.

# The version that `--version` prints.
foreach(_pvx_program parlovex parlovex-import parlovex-base)
  if(TARGET ${_pvx_program})
    target_compile_definitions(${_pvx_program} PRIVATE PVX_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()

# Manual pages (section 1), made from the passages of README.md marked for them, so that the
# README stays their one source.
find_program(PVX_AWK NAMES awk mawk gawk REQUIRED)
find_program(PVX_GZIP gzip REQUIRED)
set(PVX_MAN_SUMMARY_parlovex "a self-learning conversation partner")
set(PVX_MAN_SUMMARY_parlovex-import "teach a Parlovex base dialogues, books, subtitles and chats")
set(PVX_MAN_SUMMARY_parlovex-base "count, check, mend, search and export a Parlovex base")
set(_pvx_man_pages)
foreach(_pvx_page parlovex parlovex-import parlovex-base)
  set(_pvx_out ${CMAKE_BINARY_DIR}/man/${_pvx_page}.1)
  add_custom_command(
    OUTPUT ${_pvx_out} ${_pvx_out}.gz
    COMMAND ${CMAKE_COMMAND} -DAWK=${PVX_AWK} -DGZIP=${PVX_GZIP} -DPAGE=${_pvx_page}
            "-DSUMMARY=${PVX_MAN_SUMMARY_${_pvx_page}}" -DVERSION=${PROJECT_VERSION}
            -DREADME=${CMAKE_SOURCE_DIR}/README.md -DOUT=${_pvx_out}
            -P ${CMAKE_SOURCE_DIR}/cmake/man_page_make.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/man_page.awk
            ${CMAKE_SOURCE_DIR}/cmake/man_page_make.cmake
    COMMENT "Manual page ${_pvx_page}(1) from README.md"
    VERBATIM)
  list(APPEND _pvx_man_pages ${_pvx_out}.gz)
endforeach()
add_custom_target(pvx_man ALL DEPENDS ${_pvx_man_pages})

# Each program's --help names the options (and the base tool's commands) that its manual page
# names, and no others.
if(PVX_BUILD_TESTS)
  foreach(_pvx_program parlovex parlovex-import parlovex-base)
    if(TARGET ${_pvx_program})
      add_test(NAME man_page_in_step_with_help.${_pvx_program}
               COMMAND ${CMAKE_COMMAND} -DAWK=${PVX_AWK} -DPAGE=${_pvx_program}
                       -DPROGRAM=$<TARGET_FILE:${_pvx_program}> -DVERSION=${PROJECT_VERSION}
                       -DREADME=${CMAKE_SOURCE_DIR}/README.md
                       -P ${CMAKE_SOURCE_DIR}/cmake/man_page_check.cmake)
    endif()
  endforeach()
  # The portable folder holds what it always has, and the package's tree what it should.
  if(TARGET parlovex)
    add_test(NAME install_layouts
             COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
                     -DWORK=${CMAKE_BINARY_DIR}/install-check
                     -P ${CMAKE_SOURCE_DIR}/cmake/install_check.cmake)
  endif()
endif()

# The package's files: the programs in /usr/bin, the first settings file in the shared data
# (/usr/share/parlovex), where the program looks for it when it works in the user's data
# folder, the desktop entry and icon where menus find them, and the manual pages.
install(TARGETS parlovex-import parlovex-base RUNTIME DESTINATION bin
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${_pvx_man_pages} DESTINATION share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
if(TARGET parlovex)
  install(TARGETS parlovex RUNTIME DESTINATION bin COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${PVX_SEED_CONTAINER} DESTINATION share/parlovex COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/parlovex.svg
          DESTINATION share/icons/hicolor/scalable/apps COMPONENT deb EXCLUDE_FROM_ALL)
  # The portable folder's entry, started by name from the PATH and with the icon by name.
  file(READ ${CMAKE_SOURCE_DIR}/assets/parlovex.desktop.in _pvx_entry)
  string(REGEX REPLACE "Path=[^\n]*\n" "" _pvx_entry "${_pvx_entry}")
  string(REPLACE "@PVX_FOLDER@/parlovex.svg" "parlovex" _pvx_entry "${_pvx_entry}")
  string(REPLACE "@PVX_EXEC@" "parlovex" _pvx_entry "${_pvx_entry}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/parlovex.desktop CONTENT "${_pvx_entry}"
       @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/assets/parlovex.desktop.in)
  install(FILES ${CMAKE_BINARY_DIR}/package/parlovex.desktop DESTINATION share/applications
          COMPONENT deb EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parlovex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Parlovex")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-learning conversation partner for the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Parlovex answers Russian phrases with sentences it learned from earlier conversations and learns every reply. Dialogue files, books, subtitles and Telegram chats can be imported (parlovex-import); parlovex-base checks, mends and searches a base. Each user's settings and bases are kept in ~/.local/share/Parlovex.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only the package's component, not the portable folder's files.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Parlovex <parlovex@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link are found by dpkg-shlibdeps; the Russian captions of Qt's
# standard buttons come from its translations, which no program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_STRIP_FILES ON)
include(CPack)
