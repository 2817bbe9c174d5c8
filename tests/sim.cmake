# SPDX-License-Identifier: MIT
# The simulated terminal adapter: its pieces, then adapter-sim itself on a pseudo terminal.
revuvodi_add_test(sim_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sim_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_program_test.cpp
  LIBS sim_core)
add_dependencies(sim_test adapter-sim)
