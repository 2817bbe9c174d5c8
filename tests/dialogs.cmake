# The settings, info and help dialogs, driven with keys and clicks.
find_package(Qt6 REQUIRED COMPONENTS Test)
revuvodi_add_test(dialogs_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp
  LIBS Qt6::Test)
