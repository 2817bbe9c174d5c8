# SPDX-License-Identifier: MIT
# The commissioning protocol: its verdict and its PDF read back with poppler-utils; then the
# command line that writes it and the dialog that prints or saves it, with a history of their
# own.
revuvodi_add_test(protocol_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/protocol_test.cpp
                  LIBS program revuvodi_version Qt6::Gui)
revuvodi_add_test(protocol_program_test PROGRAM
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/protocol_command_test.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/protocol_dialog_test.cpp
                  LIBS test_support test_program_run Qt6::Test Qt6::Widgets)
