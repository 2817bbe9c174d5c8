# The main window: drawing, button bar, menu, start and end of the program.
find_package(Qt6 REQUIRED COMPONENTS Test)
revuvodi_add_test(main_window_test PROGRAM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_process_test.cpp
  LIBS Qt6::Test)
if(TARGET revuvodi)
  add_dependencies(main_window_test revuvodi)
endif()
