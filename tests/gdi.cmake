revuvodi_add_test(gdi_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi_test.cpp
                  LIBS platform_gdi revuvodi_resources)
