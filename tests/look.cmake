# SPDX-License-Identifier: MIT
# How the windows look and what assistive technology finds in them: group box titles, the
# accessible tree of every window, and the main window at twice the size.
revuvodi_add_test(look_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/look_test.cpp
  LIBS test_support Qt6::Test Qt6::Widgets)
# Its own process: the scale is read once, when the application starts.
revuvodi_add_test(look_scaled_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/look_scaled_test.cpp
  LIBS test_support Qt6::Test Qt6::Widgets)
revuvodi_add_test(accessible_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/accessible_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_fixture.cpp LIBS test_support Qt6::Test Qt6::Widgets)
