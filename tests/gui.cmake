# The window core: queue, timers, windows, dialogs from templates, controls, message boxes.
find_package(Qt6 REQUIRED COMPONENTS Test)
revuvodi_add_test(gui_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gui_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gui_menu_test.cpp
  LIBS Qt6::Test)
