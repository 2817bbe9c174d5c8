# SPDX-License-Identifier: MIT
# The current settings, the profile store and the parameter sets.
revuvodi_add_test(settings_test GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/parameter_sets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_store_test.cpp
  LIBS settings test_support)
