// SPDX-License-Identifier: MIT
// Where a top-level window goes when it is asked for a place: where asked while a grip of its
// title bar is on a screen, else onto the nearest screen. Run on two offscreen screens side by
// side (tests/two_screens.json): 800 x 600 at 0, 0 and 1024 x 768 at 800, 0.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/testhooks.h"
#include "platform/windows.h"

namespace
{

LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

class WindowPlace : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = plainProc;
        windowClass.hInstance = PlatformInstance();
        windowClass.lpszClassName = "WindowPlaceTest";
        RegisterClass(&windowClass);
    }

    void TearDown() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
        PlatformProcessEvents(0);
    }

    HWND window = nullptr;
};

TEST_F(WindowPlace, ATitleBarOffEveryScreenComesOntoTheNearest)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "QT_QPA_PLATFORM names the two screens' file";
    ASSERT_EQ(screens[0]->geometry(), QRect(0, 0, 800, 600));
    ASSERT_EQ(screens[1]->geometry(), QRect(800, 0, 1024, 768));

    // The frame is 4 pixels and the caption 20: the title bar is the top 24 pixels of the
    // 300 x 200 window; a grip of it is 40 pixels wide and 12 high.
    struct Case {
        const char* what;
        int x, y; // asked, of CreateWindow and then of MoveWindow
        int placedX, placedY;
    };
    const Case cases[] = {
        {"on the first screen", 100, 100, 100, 100},
        {"across both screens", 650, 300, 650, 300},
        {"40 pixels of the title bar on the left", -260, 10, -260, 10},
        {"39 pixels on the left", -261, 10, 0, 10},
        {"half of it above the top", 100, -12, 100, -12},
        {"less than half above the top", 100, -13, 100, 0},
        {"below the first screen's bottom", 100, 590, 100, 400},
        {"below the second screen", 1000, 760, 1000, 568},
        {"far to the right: the second screen's right edge", 5000, 50, 1524, 50},
        {"far to the left and up: the first screen's corner", -5000, -5000, 0, 0},
        {"a hand-edited huge place", 99999, 99999, 1524, 568},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = CreateWindow("WindowPlaceTest", "Platz", WS_OVERLAPPEDWINDOW, c.x, c.y, 300, 200,
                              nullptr, nullptr, PlatformInstance(), nullptr);
        ASSERT_NE(window, nullptr);
        RECT outer;
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, c.placedX) << "CreateWindow";
        EXPECT_EQ(outer.top, c.placedY);
        EXPECT_EQ(outer.right - outer.left, 300) << "the size stays";
        EXPECT_EQ(outer.bottom - outer.top, 200);

        MoveWindow(window, 300, 300, 300, 200, FALSE);
        MoveWindow(window, c.x, c.y, 300, 200, TRUE);
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, c.placedX) << "MoveWindow";
        EXPECT_EQ(outer.top, c.placedY);
        DestroyWindow(window);
    }
}

} // namespace
