# SPDX-License-Identifier: MIT
# The check of which headers each folder may include (scripts/check_includes.cmake, run by
# every build), run over small trees that each break one rule or keep to it.
add_test(NAME include_arrows_catch_a_bad_include
         COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/scripts/check_includes.cmake
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/include_arrows
                 -P ${CMAKE_CURRENT_LIST_DIR}/include_arrows_test.cmake)
