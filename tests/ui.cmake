# SPDX-License-Identifier: MIT
# The main window: drawing, button bar, menu, start and end of the program.
revuvodi_add_test(main_window_test PROGRAM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_process_test.cpp
  LIBS test_support Qt6::Test Qt6::Widgets)
if(TARGET revuvodi)
  add_dependencies(main_window_test revuvodi)
endif()
