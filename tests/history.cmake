# SPDX-License-Identifier: MIT
# The history of exchanges: the file, its printing, and other copies writing it at once.
find_package(SQLite3 REQUIRED)
add_executable(history_writer ${CMAKE_CURRENT_LIST_DIR}/history_writer.cpp)
target_link_libraries(history_writer PRIVATE history)

revuvodi_add_test(history_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/history_print_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/history_process_test.cpp
  LIBS history SQLite::SQLite3)
target_compile_definitions(history_test PRIVATE HISTORY_WRITER="$<TARGET_FILE:history_writer>")
add_dependencies(history_test history_writer)
