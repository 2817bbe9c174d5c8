# Serial ports over termios and the in-memory test devices.
revuvodi_add_test(comm_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/comm_test.cpp LIBS platform_comm)
