# SPDX-License-Identifier: MIT
# Serial ports over termios and the in-memory test devices; why a port does not open; the
# exchange log over the serial functions' tap.
revuvodi_add_test(comm_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/comm_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/comm_reason_test.cpp LIBS platform_comm)
revuvodi_add_test(exchange_log_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/exchange_log_test.cpp
  LIBS program revuvodi_version)
# Names and paths made safe to print, log and show.
revuvodi_add_test(escape_text_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/escape_text_test.cpp
  LIBS platform_text)
