# SPDX-License-Identifier: MIT
# The settings, info and help dialogs, driven with keys and clicks.
revuvodi_add_test(dialogs_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp
  LIBS test_support Qt6::Test Qt6::Widgets)
revuvodi_add_test(commissioning_e2e_test PROGRAM SIM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/commissioning_e2e_test.cpp
  LIBS test_support test_program_run Qt6::Core)
revuvodi_add_test(interface_tooltip_test PROGRAM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/interface_tooltip_test.cpp
  LIBS test_support Qt6::Widgets Qt6::Test)
# The same dialogs by keyboard alone, with real message boxes.
revuvodi_add_test(keyboard_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/keyboard_test.cpp
  LIBS test_support Qt6::Test Qt6::Widgets)
# The focus marks once more on a screen at 200 %: a dot is a logical pixel.
add_test(NAME keyboard_focus_marks_at_200
         COMMAND keyboard_test --gtest_filter=Keyboard.FocusedControlsDrawTheDottedMark*)
set_tests_properties(keyboard_focus_marks_at_200 PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2" TIMEOUT 120)
