# SPDX-License-Identifier: MIT
# The program as a screen reader finds it: over AT-SPI from outside the process, in an X
# server and a D-Bus session of its own (screen_reader.sh), one test class a CTest test.
foreach(reader_case MainWindow MainWindowSmall Dialogs Lists EibSideConfigured EibSideTimedOut
                    EibProtocolNotAllowed PcSideConnected PcSideReleased Cancelled)
  add_test(NAME screen_reader.${reader_case}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screen_reader.sh ${reader_case})
  set_tests_properties(screen_reader.${reader_case} PROPERTIES
    ENVIRONMENT "REVUVODI_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 600)
endforeach()
