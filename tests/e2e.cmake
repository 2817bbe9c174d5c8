# SPDX-License-Identifier: MIT
# Whole exchanges with real timers and a real SEND dialog, against the simulated adapter on
# a pseudo-terminal reached through the profile's port mapping.
revuvodi_add_test(exchange_e2e_test PROGRAM SIM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/exchange_e2e_test.cpp
  LIBS test_support Qt6::Core)
# `revuvodi --send` as a process without a display, beside the dialog, against the simulator.
revuvodi_add_test(send_command_e2e_test PROGRAM SIM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/send_command_e2e_test.cpp
  LIBS test_support test_program_run revuvodi_version Qt6::Core)
# The whole commissioning by keyboard alone.
revuvodi_add_test(keyboard_e2e_test PROGRAM SIM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_e2e_test.cpp
  LIBS test_support Qt6::Test Qt6::Widgets)
# Every kind of end through the engine against the simulator: the record's kind, the dialog's
# end text, the exchange log's end line and the exit status of --send, row by row.
revuvodi_add_test(outcome_table_e2e_test PROGRAM SIM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/outcome_table_e2e_test.cpp
  LIBS test_support test_program_run Qt6::Core)
# `revuvodi --check eib` against the simulator: a match after a configuration, a difference
# after a change behind the program's back and a power cycle, and nothing written.
revuvodi_add_test(check_e2e_test PROGRAM SIM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/check_e2e_test.cpp
  LIBS test_support test_program_run Qt6::Core)
