# What makes the test command's builds quicker, kept in one place and applied to the targets
# after they exist, so that new test files and new window tests are covered without a change
# here.
#
# - The tests' own code is compiled with -Og: it only drives the core, which keeps the build's
#   own level, and gtest's assertions cost several times more to optimise than to compile.
#   (-O1 costs more and makes g++ 12 give false array-bounds warnings in std::string.)
# - The headers every test file reads (GoogleTest and the standard library; QtTest and the
#   widgets for the window tests) are parsed once per build, as a precompiled header, instead
#   of once per file: parsing them took most of the front end of each test file.

set(_pvx_test_opt $<$<NOT:$<CONFIG:Debug>>:-Og>)

if(TARGET core_tests)
  target_compile_options(core_tests PRIVATE ${_pvx_test_opt})
  target_precompile_headers(core_tests PRIVATE
    <gtest/gtest.h> <filesystem> <functional> <sstream> <string> <string_view> <vector>)
endif()

# The window tests share one precompiled header: they are built with the same flags.
if(TARGET pvx_ui_test_support)
  get_property(_pvx_ui_targets DIRECTORY ${PROJECT_SOURCE_DIR}/tests/ui
               PROPERTY BUILDSYSTEM_TARGETS)
  set(_pvx_ui_pch_owner "")
  foreach(_pvx_target ${_pvx_ui_targets})
    get_target_property(_pvx_type ${_pvx_target} TYPE)
    if(NOT _pvx_type STREQUAL "EXECUTABLE")
      continue()
    endif()
    target_compile_options(${_pvx_target} PRIVATE ${_pvx_test_opt})
    if(NOT _pvx_ui_pch_owner)
      set(_pvx_ui_pch_owner ${_pvx_target})
      target_precompile_headers(${_pvx_target} PRIVATE
        <QtTest> <QApplication> <QLabel> <QLineEdit> <QMessageBox> <QPushButton>)
    else()
      target_precompile_headers(${_pvx_target} REUSE_FROM ${_pvx_ui_pch_owner})
    endif()
  endforeach()
endif()
