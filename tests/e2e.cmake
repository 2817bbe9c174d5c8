# Whole exchanges with real timers and a real SEND dialog, against the simulated adapter on
# a pseudo-terminal reached through the profile's port mapping.
revuvodi_add_test(exchange_e2e_test PROGRAM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sim_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_e2e_test.cpp
  LIBS test_support Qt6::Core)
if(TARGET adapter-sim)
  add_dependencies(exchange_e2e_test adapter-sim)
endif()
