// SPDX-License-Identifier: MIT
// How the dialogs look on their pixels: group box titles on the frame line.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <qdrawutil.h>

#include <string>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "ui/dialog_runners.h"
#include "ui/info_dialogs.h"
#include "ui/program_handles.h"

namespace
{

// Checks drawing by reading rendered pixels back, for the group boxes of the help dialog and for
// the sunken edge of edit fields. The group box test creates the dialog from the instanceHandle
// that the fixture sets, tells line from title by colour alone, and derives all positions from
// that. The edge test needs no dialog: it paints each case into two equal images, once through Qt
// and once through platformDrawSunkenPanel, and lists the pixels that differ.
bool isLine(QRgb pixel)
{
    return pixel == qRgb(128, 128, 128);
}

// A threshold rather than one colour, because smoothed glyph edges come in many shades. The line's
// grey of 128 is well above 80, so no pixel counts as both line and ink.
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
        // RGB32 makes every pixel opaque, which isLine needs: it compares the whole value, alpha
        // included, with an opaque grey.
        const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The scan runs down this one column near the right edge and stops at the first grey
        // pixel, so the top line is found before the bottom one.
        const int right = image.width() - 3;
        int lineY = -1;
        for (int y = 0; y < image.height() && lineY < 0; ++y)
            if (isLine(image.pixel(right, y)))
                lineY = y;
        ASSERT_GE(lineY, 0) << "no frame line";
        // The bounds start inside out, so the first ink pixel sets all four, and inkRight still at
        // -1 means that no ink was found.
        int inkLeft = image.width(), inkRight = -1, inkTop = image.height(), inkBottom = -1;
        // Only the upper half is searched, so dark pixels further down in the box cannot stretch
        // the title's bounds.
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
                // The line has to start at column 1 and go on without a hole: with lastBefore at
                // -1 the first x expected is -1 + 2 = 1, after that 2, 3 and so on.
                EXPECT_EQ(x, lastBefore + (lastBefore < 0 ? 2 : 1)) << "gap before the title";
                lastBefore = x;
            } else if (firstAfter < 0) {
                firstAfter = x;
            }
        }
        // Without a piece after the title firstAfter is still -1; the max keeps the column valid
        // for pixel().
        for (int x = std::max(firstAfter, 0); x < image.width() - 1; ++x)
            ASSERT_TRUE(isLine(image.pixel(x, lineY))) << "gap after the title at " << x;
        EXPECT_GE(lastBefore, 2) << "no line before the title";
        EXPECT_GE(firstAfter, 0) << "no line after the title";
        // A difference of 6 leaves five free columns: a line ending at 6 and ink starting at 12
        // have columns 7 to 11 between them.
        EXPECT_LE(inkLeft - lastBefore, 6);
        EXPECT_LE(firstAfter - inkRight, 6);
        if (id == 109)
            image.copy(0, 0, std::min(image.width(), 320), 40)
                .save(QString::fromStdString(screenshotPath("group-box-title.png")));
    }
    DestroyWindow(dialog);
}

// An edit's sunken edge, drawn with filled lines for speed, is Qt's own edge pixel for pixel:
// at every small size, inside clips that cut it, through a translation, where the image cuts
// it, and at other scales.
TEST_F(Look, SunkenEdgeIsQtsOwnPixelForPixel)
{
    // Four different greys, so that an edge painted with the wrong palette role changes pixels
    // instead of passing unnoticed.
    QPalette palette;
    palette.setColor(QPalette::Dark, qRgb(128, 128, 128));
    palette.setColor(QPalette::Light, qRgb(255, 255, 255));
    palette.setColor(QPalette::Shadow, qRgb(0, 0, 0));
    palette.setColor(QPalette::Midlight, qRgb(223, 223, 223));
    struct EdgeCase {
        QRect rect;
        QRect clip; // empty: none
        QPoint shift;
        qreal ratio;
    };
    std::vector<EdgeCase> cases;
    for (int w = 0; w <= 7; ++w)
        for (int h = 0; h <= 7; ++h)
            cases.push_back({QRect(3, 2, w, h), QRect(), QPoint(), 1.0});
    cases.push_back({QRect(11, 38, 285, 18), QRect(), QPoint(), 1.0}); // the exchange's field
    // The first clip cuts the left, top and right sides, the second only left and top, the third
    // right and bottom.
    cases.push_back({QRect(0, 0, 40, 12), QRect(5, 3, 20, 20), QPoint(), 1.0});
    cases.push_back({QRect(0, 0, 40, 12), QRect(5, 3, 60, 20), QPoint(), 1.0});
    cases.push_back({QRect(0, 0, 40, 12), QRect(-5, -3, 30, 10), QPoint(), 1.0});
    cases.push_back({QRect(-3, -2, 30, 12), QRect(), QPoint(), 1.0});
    cases.push_back({QRect(0, 0, 30, 12), QRect(), QPoint(-3, -2), 1.0});
    // In an image of 320 by 64 this shift cuts the right side (300 + 30 = 330) and the bottom (60
    // + 12 = 72).
    cases.push_back({QRect(0, 0, 30, 12), QRect(), QPoint(300, 60), 1.0});
    cases.push_back({QRect(0, 0, 30, 12), QRect(), QPoint(7, 5), 1.0});
    cases.push_back({QRect(2, 2, 40, 12), QRect(), QPoint(), 2.0});
    // At 1.5 a line one unit wide covers one and a half pixels, so both ways of drawing must round
    // alike.
    cases.push_back({QRect(2, 2, 40, 12), QRect(), QPoint(), 1.5});
    for (const EdgeCase& edge : cases) {
        SCOPED_TRACE(testing::Message()
                     << edge.rect.x() << "," << edge.rect.y() << " " << edge.rect.width() << "x"
                     << edge.rect.height() << " shifted " << edge.shift.x() << "," << edge.shift.y()
                     << " ratio " << edge.ratio);
        QImage qt(320, 64, QImage::Format_ARGB32_Premultiplied);
        qt.setDevicePixelRatio(edge.ratio);
        qt.fill(qRgb(10, 200, 30));
        QImage ours = qt;
        for (QImage* image : {&qt, &ours}) {
            // The painter lives for one pass of the loop, so painting on the image has ended
            // before its pixels are compared.
            QPainter painter(image);
            painter.translate(edge.shift);
            if (!edge.clip.isEmpty())
                painter.setClipRect(edge.clip);
            if (image == &qt)
                qDrawWinPanel(&painter, edge.rect, palette, true);
            else
                platformDrawSunkenPanel(&painter, edge.rect, palette);
        }
        // Collecting stops once the text reaches 200 characters, which keeps the message readable
        // when a whole edge is wrong.
        std::string differ;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x)
                if (qt.pixel(x, y) != ours.pixel(x, y) && differ.size() < 200)
                    differ += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        EXPECT_EQ(differ, "") << "pixels that differ";
    }
}

} // namespace
