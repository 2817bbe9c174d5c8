// SPDX-License-Identifier: MIT
// The main window on a screen at 200 %: text drawn at the screen's resolution, the bitmaps
// of the button bar scaled once, pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "gui_helpers.h"
#include "platform/resource.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "settings/current_settings.h"
#include "ui/button_bar.h"
#include "ui/dialog_runners.h"
#include "ui/main_window.h"
#include "ui/program_handles.h"

namespace
{

// Before main() makes the application, which reads the scale once.
const bool scaled = setenv("QT_SCALE_FACTOR", "2", 1) == 0;

class ScaledMainWindow : public testing::Test
{
  protected:
    ScratchProfile profile{"revuvodi-scaled"};

    void SetUp() override
    {
        ASSERT_TRUE(scaled);
        instanceHandle = PlatformInstance();
        static const ATOM registered = registerMainClass(instanceHandle);
        (void)registered;
        CurrentSettings = CurrentSettingsRecord{};
        pressedButton = 0;
        PlatformSetDialogHook([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    }

    void TearDown() override
    {
        destroyMainWindow(mainWindow);
        PlatformSetDialogHook(nullptr);
    }

    // The client area as the screen shows it, in device pixels.
    QImage shown(const std::string& section)
    {
        profile.write("COM=COM2\r\nBAUD=9600\r\n" + section);
        EXPECT_EQ(createMainWindow(instanceHandle), 1);
        PlatformProcessEvents(50);
        repaintMainWindow(TRUE);
        PlatformProcessEvents(10);
        QWidget* client = PlatformWidget(mainWindow);
        EXPECT_NE(client, nullptr);
        return client ? client->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }

    static void save(const char* file)
    {
        EXPECT_TRUE(PlatformSaveScreenshot(mainWindow, screenshotPath(file).c_str()));
    }
};

// Device pixels of the area (in window pixels) that differ from their neighbour in the same
// 2 x 2 block: none in a picture drawn at 100 % and doubled.
int finerThanDoubled(const QImage& image, QRect area)
{
    int finer = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb corner = image.pixel(2 * x, 2 * y);
            finer += image.pixel(2 * x + 1, 2 * y) != corner;
            finer += image.pixel(2 * x, 2 * y + 1) != corner;
            finer += image.pixel(2 * x + 1, 2 * y + 1) != corner;
        }
    return finer;
}

// Every device pixel of the bitmap's place is its pixel: scaled once, not smoothed.
void expectBitmapDoubled(const QImage& image, const char* name, int left, int top)
{
    const QImage picture = resourceBitmap(name);
    ASSERT_FALSE(picture.isNull()) << name;
    int wrong = 0;
    for (int y = 0; y < 2 * picture.height(); ++y)
        for (int x = 0; x < 2 * picture.width(); ++x)
            wrong += image.pixel(2 * left + x, 2 * top + y) != picture.pixel(x / 2, y / 2);
    EXPECT_EQ(wrong, 0) << name << " not scaled pixel for pixel";
}

TEST_F(ScaledMainWindow, LargeStyleDrawsTextSharpAndBitmapsScaledOnce)
{
    const QImage image = shown("ISDN_NR=012 345\r\nCURRPAR=Halle\r\n");
    ASSERT_EQ(image.size(), QSize(600, 260)) << "the client is not drawn at device resolution";
    expectBitmapDoubled(image, "config", 0, 0);
    expectBitmapDoubled(image, "params", 100, 0);
    expectBitmapDoubled(image, "send", 200, 0);
    // The status text "Halle: 012 345" at (10, 107) on the panel.
    EXPECT_GT(finerThanDoubled(image, QRect(10, 107, 100, 16)), 50) << "the text is doubled";
    SendMessage(mainWindow, WM_LBUTTONDOWN, 0, MAKELPARAM(150, 50));
    save("main-large-200.png");
}

TEST_F(ScaledMainWindow, SmallStyleDrawsTextSharpAndBitmapsScaledOnce)
{
    const QImage image =
        shown("ISDN_NR=012 345\r\nCURRPAR=Halle\r\nLOCAL_MSN=12\r\nDISPSTYLE=1\r\n");
    ASSERT_EQ(image.size(), QSize(600, 260));
    expectBitmapDoubled(image, "kcon", 0, 0);
    expectBitmapDoubled(image, "ksen", 72, 0);
    EXPECT_GT(finerThanDoubled(image, QRect(10, 50, 80, 16)), 50) << "the port line is doubled";
    EXPECT_GT(finerThanDoubled(image, QRect(120, 10, 60, 16)), 30) << "the set name is doubled";
    SendMessage(mainWindow, WM_LBUTTONDOWN, 0, MAKELPARAM(80, 10));
    save("main-small-200.png");
}

} // namespace
