# The list boxes and drop-down combo boxes of dialogs, and the length limit of edits.
find_package(Qt6 REQUIRED COMPONENTS Test)
revuvodi_add_test(lists_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lists_test.cpp
  LIBS Qt6::Test)
