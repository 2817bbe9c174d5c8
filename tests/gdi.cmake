# SPDX-License-Identifier: MIT
# Bitmaps, memory DCs, BitBlt and text on their pixels, with the program's own bitmaps.
revuvodi_add_test(gdi_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi_test.cpp
                  LIBS platform_gdi resources Qt6::Gui)
