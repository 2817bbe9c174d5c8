// SPDX-License-Identifier: MIT
// Test entry: the folders the tests need in the environment, the GUI on the offscreen
// platform when the test asks for it, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef REVUVODI_TEST_GUI
#include "platform/testhooks.h"
#endif

int main(int argc, char** argv)
{
    setenv("REVUVODI_BUILD_DIR", REVUVODI_BUILD_DIR_VALUE, 0);
    setenv("REVUVODI_SOURCE_DIR", REVUVODI_SOURCE_DIR_VALUE, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The exchange log of test runs stays in the build folder, never in the user's own.
    setenv("XDG_STATE_HOME", REVUVODI_BUILD_DIR_VALUE "/test-state", 1);
    // So does the history.
    setenv("XDG_DATA_HOME", REVUVODI_BUILD_DIR_VALUE "/test-data", 1);
    unsetenv("REVUVODI_HISTORY");
    testing::InitGoogleTest(&argc, argv);
#ifdef REVUVODI_TEST_GUI
    PlatformInit(&argc, argv);
#endif
    int result = RUN_ALL_TESTS();
#ifdef REVUVODI_TEST_GUI
    PlatformShutDown();
#endif
    return result;
}
