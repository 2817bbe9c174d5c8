# SPDX-License-Identifier: MIT
# What the package ships beside the programs: the window icon from the rendered hicolor icons,
# and the licence tag on every source file.
revuvodi_add_test(desktop_icon_test GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/desktop_icon_test.cpp
  LIBS platform_gui resources Qt6::Widgets)
if(TARGET icons)
  add_dependencies(desktop_icon_test icons)
endif()

add_test(NAME spdx_script_test COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/spdx_test.sh
                                       ${CMAKE_SOURCE_DIR}/scripts/spdx)
# Every source and script file that git tracks carries "SPDX-License-Identifier: MIT"
# (scripts/spdx puts it there). Skipped outside a git checkout.
add_test(NAME spdx_headers COMMAND ${CMAKE_SOURCE_DIR}/scripts/spdx --check)
set_tests_properties(spdx_headers PROPERTIES SKIP_RETURN_CODE 77)

# The desktop entry's StartupWMClass against the class of the running program's windows, on
# an Xvfb of the test's own (skipped without Xvfb and xprop).
add_test(NAME desktop_entry_wm_class
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/desktop_entry_test.sh $<TARGET_FILE:revuvodi>
                 ${CMAKE_SOURCE_DIR}/packaging/io.github.revuvodi.Revuvodi.desktop)
set_tests_properties(desktop_entry_wm_class PROPERTIES SKIP_RETURN_CODE 77)

# The manual page and its German version name the same options, reasons, files, environment
# variables and exit statuses, and every option of revuvodi --help.
revuvodi_add_test(man_pages_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/man_pages_test.cpp)
add_dependencies(man_pages_test revuvodi)
