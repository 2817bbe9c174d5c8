# SPDX-License-Identifier: MIT
# The list boxes and drop-down combo boxes of dialogs, and the length limit of edits.
revuvodi_add_test(lists_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lists_test.cpp
  LIBS platform_gui Qt6::Test Qt6::Widgets)
