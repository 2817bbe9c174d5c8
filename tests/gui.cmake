# SPDX-License-Identifier: MIT
# The window core: queue, timers, windows, dialogs from templates, controls, message boxes.
revuvodi_add_test(gui_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gui_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gui_menu_test.cpp
  LIBS platform_gui Qt6::Test Qt6::Widgets)
# The menu bar selected from the keyboard once more on a screen at 200 %.
add_test(NAME menu_bar_selection_at_200
         COMMAND gui_test --gtest_filter=guiMenu.TheBarSelectedFromTheKeyboard*)
set_tests_properties(menu_bar_selection_at_200 PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2" TIMEOUT 120)
# The command-line parser that a program hands its table of options.
revuvodi_add_test(options_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp
  LIBS platform_gui)
