// How the dialogs look on their pixels: group box titles on the frame line.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "platform/testhooks.h"
#include "platform/windows.h"
#include "ui/dialog_runners.h"
#include "ui/program_handles.h"
#include "ui/info_dialogs.h"

namespace
{

std::string screenshotPath(const char* file)
{
    return std::string(std::getenv("REVUVODI_BUILD_DIR")) + "/screenshots/" + file;
}

bool isLine(QRgb pixel)
{
    return pixel == qRgb(128, 128, 128);
}

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 80;
}

class Look : public testing::Test
{
  protected:
    void SetUp() override { instanceHandle = PlatformInstance(); }
};

// The help's four boxes: each title sits on the frame's top line, which stops short of the
// title on both sides and runs on after it.
TEST_F(Look, GroupBoxTitlesSitOnTheBrokenFrameLine)
{
    HWND dialog = CreateDialog(instanceHandle, "Hilfe", nullptr, infoDialogProc);
    ASSERT_NE(dialog, nullptr);
    for (int id : {108, 109, 110, 111}) {
        SCOPED_TRACE(id);
        QWidget* box = PlatformWidget(GetDlgItem(dialog, id));
        ASSERT_NE(box, nullptr);
        const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int right = image.width() - 3;
        int lineY = -1;
        for (int y = 0; y < image.height() && lineY < 0; ++y)
            if (isLine(image.pixel(right, y)))
                lineY = y;
        ASSERT_GE(lineY, 0) << "no frame line";
        int inkLeft = image.width(), inkRight = -1, inkTop = image.height(), inkBottom = -1;
        for (int y = 0; y < image.height() / 2; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isInk(image.pixel(x, y))) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        ASSERT_GE(inkRight, 0) << "no title";
        EXPECT_LT(inkTop, lineY) << "the title lies below the line";
        EXPECT_GT(inkBottom, lineY) << "the title lies above the line";
        // The line on that row: one piece before the title, one after it, a few pixels apart
        // from its ink.
        int lastBefore = -1, firstAfter = -1;
        for (int x = 1; x < image.width() - 1; ++x) {
            if (!isLine(image.pixel(x, lineY)))
                continue;
            ASSERT_TRUE(x < inkLeft || x > inkRight) << "line through the title at " << x;
            if (x < inkLeft) {
                EXPECT_EQ(x, lastBefore + (lastBefore < 0 ? 2 : 1)) << "gap before the title";
                lastBefore = x;
            } else if (firstAfter < 0) {
                firstAfter = x;
            }
        }
        for (int x = std::max(firstAfter, 0); x < image.width() - 1; ++x)
            ASSERT_TRUE(isLine(image.pixel(x, lineY))) << "gap after the title at " << x;
        EXPECT_GE(lastBefore, 2) << "no line before the title";
        EXPECT_GE(firstAfter, 0) << "no line after the title";
        EXPECT_LE(inkLeft - lastBefore, 6);
        EXPECT_LE(firstAfter - inkRight, 6);
        if (id == 109)
            image.copy(0, 0, std::min(image.width(), 320), 40)
                .save(QString::fromStdString(screenshotPath("group-box-title.png")));
    }
    DestroyWindow(dialog);
}

} // namespace
