# SPDX-License-Identifier: MIT
# The commissioning protocol: its verdict, and its PDF read back with poppler-utils.
revuvodi_add_test(protocol_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/protocol_test.cpp
                  LIBS program revuvodi_version Qt6::Gui)
