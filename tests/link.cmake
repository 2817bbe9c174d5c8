# SPDX-License-Identifier: MIT
# The exchange with a terminal adapter, driven tick by tick against a device in memory.
revuvodi_add_test(exchange_test GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/exchange_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_commands_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_outcome_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eib_check_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_limits_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/adapter_port_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_gauge_test.cpp
  LIBS link ui test_support Qt6::Widgets)

# Reply-line assembly on its own, from tables of byte streams.
revuvodi_add_test(reply_line_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/reply_line_test.cpp
  LIBS link test_support)

# A port that does not open: the real box with its reason, stderr and the exchange log.
revuvodi_add_test(port_failure_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/port_failure_test.cpp
  LIBS test_support revuvodi_version Qt6::Test Qt6::Widgets)
