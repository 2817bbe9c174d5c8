# SPDX-License-Identifier: MIT
# Timers measured against the clock: their grid over many ticks. Timing-sensitive, so not
# run under the sanitizers.
revuvodi_add_test(timer_grid_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/timer_grid_test.cpp
  LABEL no_sanitizer)
