// SPDX-License-Identifier: MIT
// The progress gauge: the value of each draw request and the cells it draws.
#include <QEvent>
#include <QPaintEvent>
#include <QWidget>

#include <cstring>

#include "exchange_fixture.h"
#include "link/draw_bitmap.h"
#include "link/exchange_host.h"
#include "link/progress_gauge.h"
#include "platform/gdi_internal.h"

struct LookCase {
    short value;
    const char* tile;
    int coloured;
};

TEST(ProgressGauge, ValueChoosesTileAndColouredCells)
{
    const LookCase cases[] = {
        {-32768, "k4", 21}, {-300, "k4", 21}, {-150, "k4", 21}, {-101, "k4", 21}, {-100, "k3", 21},
        {-50, "k3", 21},    {-2, "k3", 21},   {-1, "k2", 1},    {0, "k2", 1},     {4, "k2", 1},
        {5, "k2", 2},       {9, "k2", 2},     {10, "k2", 3},    {100, "k2", 21},  {104, "k2", 21},
        {105, "k2", 22},    {109, "k2", 22},  {110, "k2", 23},
    };
    for (const LookCase& c : cases) {
        GaugeLook look = gaugeLookFor(c.value);
        EXPECT_STREQ(look.tile, c.tile) << c.value;
        EXPECT_EQ(look.coloured, c.coloured) << c.value;
    }
}

TEST(ProgressGauge, DiallingHalvesTheCountTowardZero)
{
    struct ValueCase {
        short count;
        short idleLimit;
        short value;
    };
    const ValueCase cases[] = {
        {-3, 200, -1}, {-100, 200, -50}, {-300, 200, -150}, {10, 200, 5},
        {11, 200, 5},  {-100, 20, -100}, {37, 20, 37},
    };
    for (const ValueCase& c : cases) {
        AtExchange exchange{};
        exchange.gaugeCount = c.count;
        exchange.idleLimit = c.idleLimit;
        EXPECT_EQ(gaugeValueFor(exchange), c.value) << c.count << "/" << c.idleLimit;
    }
}

// Draw requests that only move focus draw nothing, so no surface is needed.
void focusRequests(AtExchange& exchange, int count, std::vector<GaugeLook>& looks)
{
    DRAWITEMSTRUCT request{};
    request.CtlType = ODT_BUTTON;
    request.itemAction = ODA_FOCUS;
    for (int i = 0; i < count; ++i) {
        looks.push_back(gaugeLookFor(gaugeValueFor(exchange)));
        drawGaugeRequest(nullptr, exchange, &request);
    }
}

TEST(ProgressGauge, EndBarsLastUntilTheCountHasClimbedBack)
{
    AtExchange failed{};
    failed.idleLimit = 20;
    failed.gaugeCount = GaugeFailed;
    std::vector<GaugeLook> looks;
    focusRequests(failed, 100, looks);
    for (int i = 0; i < 99; ++i)
        EXPECT_STREQ(looks[static_cast<std::size_t>(i)].tile, "k3") << "draw " << i + 1;
    EXPECT_STREQ(looks[99].tile, "k2");
    EXPECT_EQ(looks[99].coloured, 1);

    AtExchange succeeded{};
    succeeded.idleLimit = 20;
    succeeded.gaugeCount = GaugeSucceeded;
    looks.clear();
    focusRequests(succeeded, 201, looks);
    EXPECT_STREQ(looks[199].tile, "k4");
    EXPECT_STREQ(looks[200].tile, "k3") << "the 201st draw after success";
}

TEST(ProgressGauge, CountStopsAtTheTopInsteadOfTurningGreen)
{
    AtExchange exchange{};
    exchange.idleLimit = 200;
    exchange.gaugeCount = 0x7FFE;
    std::vector<GaugeLook> looks;
    focusRequests(exchange, 3, looks);
    EXPECT_EQ(exchange.gaugeCount, 0x7FFF);
    EXPECT_STREQ(looks.back().tile, "k2");
}

class GaugePixelTest : public ExchangeTest
{
  protected:
    HWND gauge = nullptr;
    int width = 0;

    void SetUp() override
    {
        ExchangeTest::SetUp();
        open();
        gauge = GetDlgItem(dialog, GaugeControl);
        RECT client;
        GetClientRect(gauge, &client);
        width = client.right - client.left;
    }

    // Draws once with this count and limit, as a tick's redraw does.
    void drawWith(short count, short idleLimit)
    {
        pcExchange.gaugeCount = count;
        pcExchange.idleLimit = idleLimit;
        redrawGauge(dialog, pcExchange);
    }

    DWORD cellFace(int cell) { return PlatformSurfacePixel(gauge, cell * GaugeCellWidth + 8, 16); }
};

constexpr DWORD blue = 0x000080, red = 0xFF0000, green = 0x00FF00, grey = 0xC0C0C0;

TEST_F(GaugePixelTest, CellsShowTheirTiles)
{
    struct PixelCase {
        short count;
        short idleLimit;
        DWORD colour;
        int coloured;
    };
    const PixelCase cases[] = {
        {0, 20, blue, 1},     {-1, 20, blue, 1},   {4, 20, blue, 1},      {50, 20, blue, 11},
        {-2, 20, red, 21},    {-100, 20, red, 21}, {-101, 20, green, 21}, {-300, 200, green, 21},
        {-100, 200, red, 21}, {-3, 200, blue, 1},  {40, 200, blue, 5},    {100, 20, blue, 21},
    };
    ASSERT_GT(width, 5 * GaugeCellWidth);
    for (const PixelCase& c : cases) {
        drawWith(c.count, c.idleLimit);
        for (int cell = 0; cell * GaugeCellWidth + 8 < width; ++cell) {
            DWORD expected = cell < c.coloured ? c.colour : grey;
            EXPECT_EQ(cellFace(cell), expected)
                << "count " << c.count << " limit " << c.idleLimit << " cell " << cell;
        }
    }
    // Tile edges: a sunken blue cell has a black outer left edge, the raised grey one a
    // white one.
    drawWith(0, 20);
    EXPECT_EQ(PlatformSurfacePixel(gauge, 0, 16), 0x000000u);
    EXPECT_EQ(PlatformSurfacePixel(gauge, GaugeCellWidth, 16), 0xFFFFFFu);
}

TEST_F(GaugePixelTest, FocusAloneDrawsNothingButAdvances)
{
    drawWith(0, 20);
    ASSERT_EQ(cellFace(5), grey);
    pcExchange.gaugeCount = 100;
    DRAWITEMSTRUCT request{};
    request.CtlType = ODT_BUTTON;
    request.CtlID = GaugeControl;
    request.itemAction = ODA_FOCUS;
    request.hwndItem = gauge;
    SendMessage(dialog, WM_DRAWITEM, GaugeControl, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(pcExchange.gaugeCount, 101);
    EXPECT_EQ(cellFace(5), grey) << "nothing drawn";
}

TEST_F(GaugePixelTest, EveryDrawReleasesItsBitmapsAndContext)
{
    const int before = PlatformLiveGdiObjects();
    for (short count : {0, 50, -2, -101, 200})
        drawWith(count, 20);
    EXPECT_EQ(PlatformLiveGdiObjects(), before);
    EXPECT_TRUE(boxes.empty()) << "every tile loads";
}

// Onto a DC without pixels (the dialog of an exchange without a window) a bitmap is only
// looked for: nothing is copied, nothing is held, and a missing one is still said.
TEST_F(GaugePixelTest, DrawingWhereThereAreNoPixelsOnlyLooksForTheBitmap)
{
    QImage image(64, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage before = image;
    bool changed = false;
    HDC nowhere = platformSurfaceDc(&image, QRect(), {}, [&](const QRect&) { changed = true; });
    const int live = PlatformLiveGdiObjects();
    const BitmapPlace row{0, 0, 64, 16, 4, GaugeCellWidth};
    EXPECT_EQ(drawBitmap(nowhere, hostInstance(), "k2", row), BitmapDrawn);
    EXPECT_EQ(drawBitmap(nowhere, hostInstance(), "k9", row), BitmapMissing);
    EXPECT_EQ(PlatformLiveGdiObjects(), live);
    EXPECT_TRUE(image == before);
    EXPECT_FALSE(changed);
    platformFreeSurfaceDc(nowhere);

    // The same row onto pixels is drawn.
    HDC somewhere = platformSurfaceDc(&image, image.rect(), {}, nullptr);
    EXPECT_EQ(drawBitmap(somewhere, hostInstance(), "k2", row), BitmapDrawn);
    EXPECT_FALSE(image == before);
    platformFreeSurfaceDc(somewhere);
}

// The paint events a widget receives, with the rectangles they paint.
struct PaintRecorder : QObject {
    std::vector<QRect> painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

// Every tick redraws the gauge and sets the reply field, mostly to what they show already:
// that reaches the screen only where pixels change.
TEST_F(GaugePixelTest, OnlyChangedPixelsAndTextsArePaintedAgain)
{
    KillTimer(dialog, ExchangeTimer); // the redraws here are the test's own
    HWND reply = GetDlgItem(dialog, ReplyField);
    SetDlgItemText(dialog, ReplyField, "OK");
    drawWith(10, 20); // three blue cells
    PlatformProcessEvents(50);
    PaintRecorder gaugePaints, replyPaints;
    PlatformWidget(gauge)->installEventFilter(&gaugePaints);
    PlatformWidget(reply)->installEventFilter(&replyPaints);

    for (short count = 11; count < 15; ++count) {
        drawWith(count, 20);
        SetDlgItemText(dialog, ReplyField, "OK");
        PlatformProcessEvents(0);
    }
    PlatformProcessEvents(30);
    EXPECT_EQ(pcExchange.gaugeCount, 15) << "every redraw was a draw request";
    EXPECT_TRUE(gaugePaints.painted.empty());
    EXPECT_TRUE(replyPaints.painted.empty());

    drawWith(15, 20); // the fourth cell turns blue
    PlatformProcessEvents(30);
    ASSERT_EQ(gaugePaints.painted.size(), 1u);
    const QRect& cell = gaugePaints.painted[0];
    EXPECT_EQ(cell.left(), 3 * GaugeCellWidth);
    EXPECT_EQ(cell.width(), GaugeCellWidth);
    EXPECT_EQ(cellFace(3), blue);

    SetDlgItemText(dialog, ReplyField, "210");
    PlatformProcessEvents(30);
    EXPECT_FALSE(replyPaints.painted.empty()) << "a new text is shown";
    PlatformWidget(gauge)->removeEventFilter(&gaugePaints);
    PlatformWidget(reply)->removeEventFilter(&replyPaints);
}

int gaugeDraws = 0;

BOOL CALLBACK countingDrawsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM)
        ++gaugeDraws;
    return pcSideExchangeProc(dialog, message, wParam, lParam);
}

// A whole exchange, configuring and dialling, tick by tick: every tick still advances the
// count by one and shows the cells of its redraw's value, but the gauge is drawn only when
// those cells change (and once when the dialog shows).
TEST_F(ExchangeTest, GaugeIsDrawnOnlyWhenItsCellsChange)
{
    gaugeDraws = 0;
    open(countingDrawsProc);
    HWND gauge = GetDlgItem(dialog, GaugeControl);
    RECT client;
    GetClientRect(gauge, &client);
    auto colourOf = [](const GaugeLook& look) {
        return std::strcmp(look.tile, "k4") == 0   ? green
               : std::strcmp(look.tile, "k3") == 0 ? red
                                                   : blue;
    };
    GaugeLook shown = gaugeLookFor(0); // the dialog's first picture
    int changes = 0;
    for (int ticks = 0; ticks < 2000 && !ended(); ++ticks) {
        const short before = pcExchange.gaugeCount;
        const bool dialling = isDialling(pcExchange);
        tick();
        if (!ended() && isDialling(pcExchange) == dialling) {
            ASSERT_EQ(pcExchange.gaugeCount, before + 1) << "tick " << ticks + 1;
        }
        // The tick's redraw took the value of the count before it advanced.
        AtExchange redrawn = pcExchange;
        --redrawn.gaugeCount;
        GaugeLook look = gaugeLookFor(gaugeValueFor(redrawn));
        if (std::strcmp(look.tile, shown.tile) != 0 || look.coloured != shown.coloured)
            ++changes;
        shown = look;
        for (int cell = 0; cell * GaugeCellWidth + 8 < client.right; ++cell) {
            DWORD expected = cell < look.coloured ? colourOf(look) : grey;
            ASSERT_EQ(PlatformSurfacePixel(gauge, cell * GaugeCellWidth + 8, 16), expected)
                << "tick " << ticks + 1 << " cell " << cell;
        }
    }
    ASSERT_TRUE(ended());
    EXPECT_EQ(text(StatusField), ConnectedText);
    EXPECT_GT(changes, 10) << "cells added, the gauge started again for the dial, ended green";
    EXPECT_EQ(gaugeDraws, 1 + changes);
}
