# SPDX-License-Identifier: MIT
# The WIN.INI profile: semantics over real files, and other processes writing at the same time.
add_executable(profile_writer ${CMAKE_CURRENT_LIST_DIR}/profile_writer.cpp)
target_link_libraries(profile_writer PRIVATE platform_profile)

revuvodi_add_test(profile_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_test.cpp ${CMAKE_CURRENT_LIST_DIR}/profile_process_test.cpp
  LIBS platform_profile)
target_compile_definitions(profile_test PRIVATE PROFILE_WRITER="$<TARGET_FILE:profile_writer>")
add_dependencies(profile_test profile_writer)
# Text encoding: strict UTF-8 and what Windows-1252 holds.
revuvodi_add_test(text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp LIBS platform_text)
