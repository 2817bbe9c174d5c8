# Whole exchanges with real timers and a real SEND dialog, against the simulated adapter on
# a pseudo-terminal reached through the profile's port mapping.
revuvodi_add_test(exchange_e2e_test PROGRAM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sim_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_e2e_test.cpp)
if(TARGET adapter-sim)
  add_dependencies(exchange_e2e_test adapter-sim)
endif()
# The whole commissioning by keyboard alone.
revuvodi_add_test(keyboard_e2e_test PROGRAM SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sim_process.cpp
  LIBS Qt6::Test)
if(TARGET adapter-sim)
  add_dependencies(keyboard_e2e_test adapter-sim)
endif()
