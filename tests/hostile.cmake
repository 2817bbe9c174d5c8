# SPDX-License-Identifier: MIT
# Profiles that are not regular files, planted temporary names, a full disk: the profile
# functions in process, and the whole program as a process.
revuvodi_add_test(profile_hostile_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_hostile_test.cpp
  LIBS platform_profile)
revuvodi_add_test(program_hostile_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_hostile_test.cpp)
if(TARGET revuvodi)
  add_dependencies(program_hostile_test revuvodi)
endif()
# --map with devices that cannot be stored as typed, and a read-only profile.
revuvodi_add_test(port_map_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/port_map_test.cpp
  LIBS test_program_run)
# Names and paths with terminal controls and bytes that are no character, through every output.
revuvodi_add_test(escaped_names_test PROGRAM SOURCES ${CMAKE_CURRENT_LIST_DIR}/escaped_names_test.cpp
  LIBS test_support test_program_run)
