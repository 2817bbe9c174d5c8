# SPDX-License-Identifier: MIT
# Printer DCs into PDF files read back with poppler-utils, and the print and save dialogs.
revuvodi_add_test(print_test GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_test.cpp
                  LIBS platform_print resources Qt6::Widgets Qt6::PrintSupport Qt6::Test)
