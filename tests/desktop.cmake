# SPDX-License-Identifier: MIT
# The program as a process on the desktops people have: under a headless Wayland compositor
# (weston), on a session that offers Wayland and X11, and with a Qt that lacks the Wayland
# plug-in.
revuvodi_add_test(wayland_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/wayland_test.cpp LIBS Qt6::Gui)
if(TARGET revuvodi)
  add_dependencies(wayland_test revuvodi)
endif()
# A window's place on two screens side by side, on the offscreen platform.
add_executable(window_place_test ${CMAKE_CURRENT_LIST_DIR}/window_place_test.cpp)
target_link_libraries(window_place_test PRIVATE test_main_gui platform_gui GTest::gtest
                      Qt6::Gui)
add_test(NAME window_place_test COMMAND window_place_test)
set_tests_properties(window_place_test PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/two_screens.json"
  TIMEOUT 120)
