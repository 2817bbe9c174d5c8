// SPDX-License-Identifier: MIT
// The drawing calls: the gauge tiles, memory DCs, selection, BitBlt, FillRect, TextOut and
// the handle checks that keep bad handles from crashing the program.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/resource.h"
#include "platform/testhooks.h"

namespace
{

// Colours are compared as whole QRgb values. qRgb sets alpha to 255 and QImage::pixel on an RGB32
// image returns 255 there as well, so plain equality is enough.
constexpr QRgb black = qRgb(0, 0, 0);
constexpr QRgb white = qRgb(255, 255, 255);
constexpr QRgb lightGrey = qRgb(192, 192, 192);
constexpr QRgb darkGrey = qRgb(128, 128, 128);
constexpr QRgb darkRed = qRgb(128, 0, 0);
constexpr QRgb darkGreen = qRgb(0, 128, 0);
constexpr QRgb darkBlue = qRgb(0, 0, 128);
constexpr QRgb red = qRgb(255, 0, 0);
constexpr QRgb green = qRgb(0, 255, 0);
// Fills a new surface, so it must differ from what the tests draw and must not count as ink. qGray
// weighs 10, 200, 30 as (10 * 11 + 200 * 16 + 30 * 5) / 32 = 108, above the limit of 80 in isDark.
constexpr QRgb background = qRgb(10, 200, 30);

// Text needs a GUI application; the plain tests run without one.
void needGui()
{
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are static like the application itself. argv ends with a null pointer as it does for main.
    static int argc = 1;
    static char name[] = "gdi_test";
    static char* argv[] = {name, nullptr};
    // Must come before the application, which reads the variable while it is constructed. The last
    // argument 0 leaves a platform already chosen in the environment alone; setenv returns 0 then
    // too.
    static const bool offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
    // Destroyed at exit, so that the font libraries are shut down before the leak check.
    static QGuiApplication app(argc, argv);
    // A failed ASSERT returns from this function alone; the test that called it runs on with the
    // failure recorded.
    ASSERT_TRUE(offscreen);
    ASSERT_EQ(qGuiApp, &app);
}

// A pixel pattern where every pixel differs, so shifted copies show.
QImage pattern(int width, int height)
{
    // qRgb keeps the low 8 bits of each part, so column 37 has red 259 - 256 = 3. Since 7 and 5
    // are odd, no red repeats within 256 columns and no green within 256 rows. The fixed blue of
    // 99 keeps the pattern apart from the background, whose blue is 30.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 5, 99));
    return image;
}

// A window's surface with its DC, recording what the DC reports as changed.
struct Surface {
    // The DC draws into this object through its address, so a test may assign a whole new picture
    // to it and the DC works on that one from then on.
    QImage image;
    // In the order reported, in pixels of the image: the DC's origin is already added and the clip
    // already applied.
    std::vector<QRect> changes;
    HDC dc = nullptr;

    // A null clip stands for the whole image, so a DC with no pixels at all cannot be made through
    // this constructor. The origin is where the DC's point (0, 0) lies in the image.
    explicit Surface(QSize size, QRect clip = {}, QPoint origin = {}, QRgb fill = background)
        : image(size, QImage::Format_RGB32)
    {
        // A new QImage has uninitialised pixels; without the fill, untouchedOutside would compare
        // garbage.
        image.fill(fill);
        dc = platformSurfaceDc(&image, clip.isNull() ? image.rect() : clip, origin,
                               [this](const QRect& r) { changes.push_back(r); });
    }
    // The body runs before the members are destroyed, so the DC goes while the image and the list
    // it refers to still exist. DeleteDC refuses a surface DC, hence the separate call.
    ~Surface() { platformFreeSurfaceDc(dc); }
    // The DC holds the address of image and the callback holds this, so a copied or moved Surface
    // would leave both pointing at the old one.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Compares with the background colour, so it suits surfaces made with the default fill and no
    // picture assigned. An empty area contains no pixel, so passing {} checks the whole image.
    bool untouchedOutside(const QRect& area) const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!area.contains(x, y) && image.pixel(x, y) != background)
                    return false;
        return true;
    }
};

bool isDark(QRgb pixel)
{
    // Black text has 0 and a white cell 255. The middle grey at 128 and the background at 108 both
    // stay on the light side.
    return qGray(pixel) < 80;
}

// The bounding box of the dark pixels; null when there are none.
QRect darkArea(const QImage& image)
{
    // Uniting with a null rectangle gives the other one, so the first dark pixel starts the box.
    // right() and bottom() are the last dark column and row, not one past them.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isDark(image.pixel(x, y)))
                area |= QRect(x, y, 1, 1);
    return area;
}

// Every test must give back every bitmap and memory DC it made.
// Named in lower case so that `ctest -R gdi` selects these tests.
class gdi : public testing::Test
{
  protected:
    // Taken before the test body, so that objects already alive in the process do not count
    // against this test.
    void SetUp() override { live = PlatformLiveGdiObjects(); }
    // Runs once the body has returned, when its local Surfaces are gone. A failed ASSERT skips the
    // deletes after it, so it can bring a leak message along with it.
    void TearDown() override { EXPECT_EQ(PlatformLiveGdiObjects(), live) << "GDI objects leaked"; }
    int live = 0;
};

// The colours of a tile with two one-pixel lines along every side: an outer line on the edge
// itself and an inner one next to it.
struct TileCase {
    const char* name;
    QRgb face;
    QRgb topLeftOuter;
    QRgb topLeftInner;
    QRgb bottomRightOuter;
    QRgb bottomRightInner;
};

// K1 is raised, white above and black below; the other three are sunken, the other way round.
// Where an inner colour equals the face, as at the top left of K1, that line cannot be told from
// the face.
const TileCase tiles[] = {
    {"K1", lightGrey, white, lightGrey, black, darkGrey},
    {"K2", darkBlue, black, darkGrey, white, darkBlue},
    {"K3", red, black, darkRed, white, red},
    {"K4", green, black, darkGreen, white, green},
};

// Outer lines over inner ones; at the corners the bottom/right edge is drawn last.
QRgb tilePixel(const TileCase& tile, int x, int y)
{
    // The first match wins, so the checks run from the line drawn last to the one drawn first.
    // Pixel (15, 0) is on two outer lines and takes the bottom right colour; (0, 30) takes the top
    // left outer colour over the inner one; (14, 1) takes the bottom right inner colour.
    if (x == 15 || y == 31)
        return tile.bottomRightOuter;
    if (x == 0 || y == 0)
        return tile.topLeftOuter;
    if (x == 14 || y == 30)
        return tile.bottomRightInner;
    if (x == 1 || y == 1)
        return tile.topLeftInner;
    return tile.face;
}

TEST_F(gdi, TilesLoadByNameInAnyCaseWithTheirBevelledPixels)
{
    for (const TileCase& tile : tiles) {
        std::string lower = tile.name;
        // Turns "K1" into "k1": the same picture must be found under both spellings.
        lower[0] = 'k';
        for (const std::string& name : {std::string(tile.name), lower}) {
            SCOPED_TRACE(name);
            HBITMAP bitmap = LoadBitmap(nullptr, name.c_str());
            ASSERT_NE(bitmap, nullptr);
            ASSERT_EQ(bitmap->image.size(), QSize(16, 32));
            EXPECT_EQ(bitmap->image.format(), QImage::Format_RGB32);
            // Every one of the 16 * 32 = 512 pixels is compared, but no more than the first three
            // mismatches are printed. The && raises the count for mismatches alone.
            int wrong = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 16; ++x)
                    if (bitmap->image.pixel(x, y) != tilePixel(tile, x, y) && ++wrong <= 3)
                        ADD_FAILURE()
                            << "pixel " << x << "," << y << " is " << std::hex
                            << bitmap->image.pixel(x, y) << ", expected " << tilePixel(tile, x, y);
            EXPECT_EQ(wrong, 0);
            // Each round loads a bitmap of its own and has to give it back, or TearDown would
            // count eight left over.
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
}

TEST_F(gdi, LoadBitmapFailsForMissingOrUndecodableResources)
{
    // Starts with the two letters of a bitmap file but holds no picture. It is static because the
    // registration gets a pointer to the bytes, which must outlive the test.
    static const unsigned char notABitmap[] = "BM but nothing that decodes";
    PlatformRegisterBitmap("GDITEST_BROKEN", notABitmap, sizeof notABitmap);
    // An unknown name, an empty one, a null one and a registered name whose bytes do not decode
    // all give null, and TearDown then shows that no half-made bitmap stays counted.
    EXPECT_EQ(LoadBitmap(nullptr, "K9"), nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, ""), nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, nullptr), nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, "gditest_broken"), nullptr);
}

TEST_F(gdi, BitmapSelectsIntoOneMemoryDcAtATime)
{
    // A null reference and an existing memory DC both serve to make a new memory DC.
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(first);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    HBITMAP tile = LoadBitmap(nullptr, "K2");
    HBITMAP other = LoadBitmap(nullptr, "K3");

    // SelectObject hands back what was selected before. For a new memory DC that is a black bitmap
    // of 1 by 1 pixel, which the test keeps so that it can put it back later.
    HGDIOBJ firstStart = SelectObject(first, tile);
    ASSERT_NE(firstStart, nullptr);
    ASSERT_NE(firstStart, tile);
    EXPECT_EQ(firstStart->image.size(), QSize(1, 1));
    EXPECT_EQ(firstStart->image.pixel(0, 0), black);

    EXPECT_EQ(SelectObject(second, tile), nullptr) << "already selected into the first DC";
    // Also proves that the refusal above changed nothing: had the tile gone into the second DC
    // after all, it would come back here as the previous object.
    HGDIOBJ secondStart = SelectObject(second, other);
    EXPECT_NE(secondStart, nullptr);
    EXPECT_NE(secondStart, tile) << "the refused selection changed the second DC";
    EXPECT_EQ(SelectObject(first, tile), tile) << "selecting again into the same DC";

    Surface window({20, 20});
    EXPECT_EQ(SelectObject(window.dc, firstStart), nullptr) << "bitmaps select into memory DCs";

    // Restoring frees the tile for the other DC.
    EXPECT_EQ(SelectObject(first, firstStart), tile);
    // The second DC still holds the other tile, so that one comes back. Putting secondStart back
    // afterwards leaves both tiles unselected and so free to be deleted.
    EXPECT_EQ(SelectObject(second, tile), other);
    EXPECT_EQ(SelectObject(second, secondStart), tile);

    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_TRUE(DeleteObject(tile));
    EXPECT_TRUE(DeleteObject(other));
}

TEST_F(gdi, BrushesAndFontsSelectIntoEveryDcStartingFromTheStockOnes)
{
    HDC memory = CreateCompatibleDC(nullptr);
    Surface window({20, 20});
    HGDIOBJ font = platformCreateFont(QFont("Liberation Sans", 20));
    // Each call returns the object selected before it, so the chain proves the starting brush and
    // font and that each selection took hold. The last step puts the system font back, so the
    // test's own font is in no DC when it is deleted.
    for (HDC dc : {memory, window.dc}) {
        SCOPED_TRACE(dc == memory ? "memory DC" : "surface DC");
        EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(SelectObject(dc, GetStockObject(GRAY_BRUSH)), GetStockObject(BLACK_BRUSH));
        EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
        EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), font);
    }
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteDC(memory));
}

// x and y are in the DC's coordinates, before the origin is added; clip and changed are in pixels
// of the image.
struct BlitCase {
    const char* what;
    QRect clip; // of the destination surface (64 x 48)
    QPoint origin;
    int x, y, width, height, sourceX, sourceY;
    QRect changed; // empty: nothing may change
};

// For the source at (-3, -5), the first 3 columns and 5 rows have nothing to copy, so 13 by 27
// pixels land at (13, 15). For "origin and clip", -4 moves to column 16 and row 6; the clip begins
// at (20, 10), which leaves columns 20 to 31 and rows 10 to 29, that is 12 by 20.
const BlitCase blits[] = {
    {"whole tile", {0, 0, 64, 48}, {}, 4, 2, 16, 32, 0, 0, {4, 2, 16, 32}},
    {"extent wider than the tile", {0, 0, 64, 48}, {}, 4, 2, 48, 40, 0, 0, {4, 2, 16, 32}},
    {"source before its top left", {0, 0, 64, 48}, {}, 10, 10, 16, 32, -3, -5, {13, 15, 13, 27}},
    {"part of the tile", {0, 0, 64, 48}, {}, 0, 0, 16, 32, 4, 8, {0, 0, 12, 24}},
    {"destination clip", {10, 5, 8, 40}, {}, 4, 2, 16, 32, 0, 0, {10, 5, 8, 29}},
    {"destination surface edge", {0, 0, 64, 48}, {}, 56, 30, 16, 32, 0, 0, {56, 30, 8, 18}},
    {"origin", {0, 0, 64, 48}, {20, 10}, -4, 0, 16, 32, 0, 0, {16, 10, 16, 32}},
    {"origin and clip", {20, 10, 30, 20}, {20, 10}, -4, -4, 16, 32, 0, 0, {20, 10, 12, 20}},
    {"beyond the surface", {0, 0, 64, 48}, {}, 70, 0, 16, 32, 0, 0, {}},
    {"outside the clip", {0, 0, 10, 10}, {}, 12, 12, 16, 32, 0, 0, {}},
    {"zero extent", {0, 0, 64, 48}, {}, 4, 2, 0, 32, 0, 0, {}},
    {"source beyond the tile", {0, 0, 64, 48}, {}, 4, 2, 16, 32, 16, 0, {}},
};

TEST_F(gdi, BitBltCopiesOnlyWhatBothSidesHave)
{
    HBITMAP tile = platformCreateBitmap(pattern(16, 32));
    // Keeps the expected pixels apart from the bitmap the DC reads.
    const QImage source = tile->image;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ start = SelectObject(memory, tile);
    for (const BlitCase& c : blits) {
        SCOPED_TRACE(c.what);
        Surface window({64, 48}, c.clip, c.origin);
        // Succeeds for each case in the table, also where the clipping leaves nothing to copy.
        EXPECT_TRUE(
            BitBlt(window.dc, c.x, c.y, c.width, c.height, memory, c.sourceX, c.sourceY, SRCCOPY));
        int wrong = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // Works back from the image pixel: take off the origin and the target position to
                // get the place within the extent, then add the source position to get the tile's
                // pixel.
                const QPoint inExtent = QPoint(x, y) - c.origin - QPoint(c.x, c.y);
                const QPoint from = inExtent + QPoint(c.sourceX, c.sourceY);
                // A pixel is copied if clip, extent and tile all contain it. The surface's own
                // edge needs no test here, since the loops stay inside the image.
                const bool copied = c.clip.contains(x, y) &&
                                    QRect(0, 0, c.width, c.height).contains(inExtent) &&
                                    source.rect().contains(from);
                const QRgb expected = copied ? source.pixel(from) : background;
                if (window.image.pixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
        // A copy that changes nothing must not report at all, not even an empty rectangle;
        // otherwise exactly one report is allowed.
        if (c.changed.isEmpty())
            EXPECT_TRUE(window.changes.empty());
        else
            EXPECT_EQ(window.changes, std::vector<QRect>{c.changed});
    }
    // A selected bitmap cannot be deleted, so the start bitmap goes back in first.
    SelectObject(memory, start);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(tile));
}

// What a DC may draw on, in its own coordinates; nothing on the surface of a window nobody
// sees, whose DC has no pixels.
TEST_F(gdi, ClipBoxSaysWhereADcMayDraw)
{
    // Left unfilled: the test asks for bounds and reads no pixel.
    QImage image(64, 48, QImage::Format_RGB32);
    struct ClipCase {
        const char* what;
        QRect clip;
        QPoint origin;
        int region;
        RECT box;
    };
    // right and bottom are one past the last pixel: a clip of 20 by 10 at (8, 4) ends at 28 and
    // 14. With the origin also at (8, 4) the same clip begins at 0, 0 in the DC's coordinates. A
    // clip of 40 by 40 at (50, 40) is cut at the image's edges, 64 and 48.
    const ClipCase cases[] = {
        {"whole surface", QRect(0, 0, 64, 48), {}, SIMPLEREGION, {0, 0, 64, 48}},
        {"clipped", QRect(8, 4, 20, 10), {}, SIMPLEREGION, {8, 4, 28, 14}},
        {"through an origin", QRect(8, 4, 20, 10), {8, 4}, SIMPLEREGION, {0, 0, 20, 10}},
        {"clip beyond the surface", QRect(50, 40, 40, 40), {}, SIMPLEREGION, {50, 40, 64, 48}},
        {"no pixels", QRect(), {}, NULLREGION, {0, 0, 0, 0}},
        {"clip outside the surface", QRect(70, 0, 10, 10), {}, NULLREGION, {0, 0, 0, 0}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Made directly and not through Surface, which would replace the null clip of the "no
        // pixels" case by the whole image.
        HDC dc = platformSurfaceDc(&image, c.clip, c.origin, nullptr);
        // Starts with values that no case expects, so a call that left the box unwritten would
        // fail. An empty region has to write zeros too.
        RECT box{-1, -1, -1, -1};
        EXPECT_EQ(GetClipBox(dc, &box), c.region);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
        platformFreeSurfaceDc(dc);
    }

    HDC memory = CreateCompatibleDC(nullptr);
    RECT box{};
    EXPECT_EQ(GetClipBox(memory, &box), SIMPLEREGION) << "its 1x1 start bitmap";
    EXPECT_EQ(box.right, 1);
    HBITMAP tile = platformCreateBitmap(pattern(16, 32));
    HGDIOBJ start = SelectObject(memory, tile);
    // The box follows the bitmap now selected, not the one the DC started with.
    EXPECT_EQ(GetClipBox(memory, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 16);
    EXPECT_EQ(box.bottom, 32);
    EXPECT_EQ(GetClipBox(memory, nullptr), 0);
    SelectObject(memory, start);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(tile));
    EXPECT_EQ(GetClipBox(memory, &box), 0) << "a deleted DC";
    // The address of a local RECT serves as a handle that never came from CreateCompatibleDC; it
    // has to be told apart without being used as a DC.
    EXPECT_EQ(GetClipBox(reinterpret_cast<HDC>(&box), &box), 0) << "a made-up handle";
}

// An owner-drawn control blits its whole face on every request; what is already there is
// no change, and of a tile that differs in a few rows only those rows are.
TEST_F(gdi, BitBltReportsOnlyTheRowsWhosePixelsItChanged)
{
    HBITMAP tile = platformCreateBitmap(pattern(16, 32));
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ start = SelectObject(memory, tile);
    Surface window({64, 48});
    ASSERT_TRUE(BitBlt(window.dc, 8, 4, 16, 32, memory, 0, 0, SRCCOPY));
    // The pattern differs from the background in every pixel, so the first copy reports the whole
    // tile.
    EXPECT_EQ(window.changes, std::vector<QRect>{QRect(8, 4, 16, 32)});

    window.changes.clear();
    ASSERT_TRUE(BitBlt(window.dc, 8, 4, 16, 32, memory, 0, 0, SRCCOPY));
    EXPECT_TRUE(window.changes.empty()) << "the same pixels again";

    // Drawn over by something else, the same copy puts the tile's pixels back.
    window.image.setPixel(10, 20, qRgb(9, 9, 9));
    ASSERT_TRUE(BitBlt(window.dc, 8, 4, 16, 32, memory, 0, 0, SRCCOPY));
    // One differing pixel reports its row over the full width of the copy, 16 by 1, not just the
    // pixel itself. Image pixel (10, 20) is tile pixel (10 - 8, 20 - 4) = (2, 16).
    EXPECT_EQ(window.changes, std::vector<QRect>{QRect(8, 20, 16, 1)});
    EXPECT_EQ(window.image.pixel(10, 20), tile->image.pixel(2, 16));
    window.changes.clear();

    // Changes rows 10 and 12 of the tile directly while it is selected; the next copy has to read
    // the new pixels.
    for (int x = 3; x < 6; ++x) {
        tile->image.setPixel(x, 10, qRgb(1, 2, 3));
        tile->image.setPixel(x, 12, qRgb(1, 2, 3));
    }
    ASSERT_TRUE(BitBlt(window.dc, 8, 4, 16, 32, memory, 0, 0, SRCCOPY));
    // Tile rows 10 and 12 land on rows 14 and 16. The report is one rectangle from the first
    // changed row to the last, so it also takes in row 15, which stayed the same.
    EXPECT_EQ(window.changes, std::vector<QRect>{QRect(8, 14, 16, 3)});
    EXPECT_EQ(window.image.pixel(12, 14), qRgb(1, 2, 3));
    EXPECT_EQ(window.image.pixel(12, 15), tile->image.pixel(4, 11));

    SelectObject(memory, start);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(tile));
}

TEST_F(gdi, BitBltReadsWindowSurfacesThroughTheirOrigin)
{
    // The origin is the clip's corner, so the DC's (0, 0) is image pixel (5, 5).
    Surface window({40, 30}, {5, 5, 30, 20}, {5, 5});
    window.image = pattern(40, 30);
    HBITMAP bitmap = platformCreateBitmap(QImage(8, 8, QImage::Format_RGB32));
    bitmap->image.fill(background);
    HDC memory = CreateCompatibleDC(window.dc);
    HGDIOBJ start = SelectObject(memory, bitmap);

    // A larger extent than the bitmap: the destination's own bounds clip it.
    EXPECT_TRUE(BitBlt(memory, 2, 0, 20, 20, window.dc, 3, 4, SRCCOPY));
    // The source point (3, 4) is image pixel (8, 9). The copy starts at column 2 of a bitmap 8
    // wide, so 6 columns are filled and the first two keep the background.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(bitmap->image.pixel(x, y),
                      x < 2 ? background : window.image.pixel(x - 2 + 3 + 5, y + 4 + 5))
                << x << "," << y;
    EXPECT_TRUE(window.changes.empty()) << "reading is no change";

    SelectObject(memory, start);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(gdi, BitBltWithinOneSurfaceCopiesTheOriginalPixels)
{
    Surface window({32, 8});
    window.image = pattern(32, 8);
    // QImage shares its pixels until one side is written to, so this keeps the picture as it was
    // before the copy.
    const QImage before = window.image;
    // Source and target overlap in columns 3 to 19. Copying column by column from the left in
    // place would read columns already overwritten and repeat the first three.
    EXPECT_TRUE(BitBlt(window.dc, 3, 0, 20, 8, window.dc, 0, 0, SRCCOPY));
    for (int x = 3; x < 23; ++x)
        ASSERT_EQ(window.image.pixel(x, 5), before.pixel(x - 3, 5)) << x;
}

// The window's surface takes lines and stretched pictures as a printer's page does.
TEST_F(gdi, LinesLeaveOutTheirEndAndStretchBltScales)
{
    Surface window(QSize(40, 30));
    // The old position is not wanted, so the last argument is null.
    EXPECT_TRUE(MoveToEx(window.dc, 2, 5, nullptr));
    EXPECT_TRUE(LineTo(window.dc, 12, 5));
    for (int x = 2; x < 12; ++x)
        EXPECT_EQ(window.image.pixel(x, 5), black) << x;
    EXPECT_EQ(window.image.pixel(12, 5), background) << "the end point is left out";
    EXPECT_TRUE(window.untouchedOutside(QRect(2, 5, 10, 1)));
    ASSERT_FALSE(window.changes.empty());
    // The report may be larger than the line, so it is tested for containing the line and not for
    // being equal.
    EXPECT_TRUE(window.changes.back().contains(QRect(2, 5, 10, 1))) << "the owner hears of it";

    // A width of 0 means a pen one pixel wide. Inside this test the name hides the colour constant
    // red.
    HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    EXPECT_EQ(SelectObject(window.dc, red), GetStockObject(BLACK_PEN));
    // Leaving out the end still moves the position there, so this line runs down from (12, 5) and
    // stops short of (12, 9).
    EXPECT_TRUE(LineTo(window.dc, 12, 9)) << "on from where the last line ended";
    EXPECT_EQ(window.image.pixel(12, 7), qRgb(255, 0, 0));
    EXPECT_EQ(window.image.pixel(12, 9), background);
    EXPECT_EQ(SelectObject(window.dc, GetStockObject(BLACK_PEN)), red);
    EXPECT_TRUE(DeleteObject(red));

    HBITMAP bitmap = platformCreateBitmap(pattern(4, 3));
    HDC memory = CreateCompatibleDC(window.dc);
    HGDIOBJ before = SelectObject(memory, bitmap);
    // Scales 4 by 3 up to 8 by 6, so each source pixel becomes a block of 2 by 2 and x / 2, y / 2
    // find it again. Columns 20 to 27 are covered; 28 is the first one beside the picture.
    EXPECT_TRUE(StretchBlt(window.dc, 20, 10, 8, 6, memory, 0, 0, 4, 3, SRCCOPY));
    const QImage source = pattern(4, 3);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(window.image.pixel(20 + x, 10 + y), source.pixel(x / 2, y / 2))
                << x << "," << y;
    EXPECT_EQ(window.image.pixel(28, 10), background);
    EXPECT_FALSE(StretchBlt(window.dc, 0, 0, 8, 6, memory, 0, 0, 4, 3, 0x00EE0086))
        << "SRCCOPY only";
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);

    EXPECT_EQ(GetDeviceCaps(window.dc, TECHNOLOGY), DT_RASDISPLAY);
    // The horizontal resolution is the width of this surface, 40 pixels.
    EXPECT_EQ(GetDeviceCaps(window.dc, HORZRES), 40);
    EXPECT_EQ(GetDeviceCaps(window.dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(window.dc, PHYSICALWIDTH), 0) << "a display has no paper";
}

TEST_F(gdi, DeleteRulesAndTheLiveCount)
{
    const int start = PlatformLiveGdiObjects();
    HBITMAP tile = LoadBitmap(nullptr, "k4");
    EXPECT_EQ(PlatformLiveGdiObjects(), start + 1);
    HDC memory = CreateCompatibleDC(nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, tile);
    Surface window({32, 32});
    EXPECT_TRUE(BitBlt(window.dc, 0, 0, 16, 32, memory, 0, 0, SRCCOPY));

    EXPECT_FALSE(DeleteObject(tile)) << "selected";
    EXPECT_FALSE(DeleteDC(window.dc)) << "surface DCs belong to their window";
    // Deleting a stock object reports success and does nothing, which the fill below proves by
    // still using the white brush.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT)));
    RECT all{0, 0, 32, 32};
    EXPECT_NE(FillRect(window.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    EXPECT_EQ(window.image.pixel(20, 20), white) << "stock objects survive DeleteObject";

    // A DC deleted with the tile still selected lets the tile go elsewhere.
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(memory));
    HGDIOBJ otherStart = SelectObject(other, tile);
    EXPECT_NE(otherStart, nullptr);
    EXPECT_EQ(SelectObject(other, otherStart), tile);
    // Checked for null and nothing more, as the DC it was taken from has been deleted by now.
    EXPECT_NE(previous, nullptr);

    EXPECT_TRUE(DeleteObject(tile));
    // The second call gets a handle to an object already gone and must recognise that without
    // using it.
    EXPECT_FALSE(DeleteObject(tile));
    EXPECT_TRUE(DeleteDC(other));
    // The Surface above is still alive here and was made after start was taken, so a surface DC is
    // not part of this count.
    EXPECT_EQ(PlatformLiveGdiObjects(), start);
}

TEST_F(gdi, BadHandlesAreRefused)
{
    // Readable memory, aligned for a DC and large enough for either type, with a fixed fill, so a
    // check may look at it and still has to refuse it.
    alignas(PlatformDc) static unsigned char junk[sizeof(PlatformDc) + sizeof(PlatformGdiObject)];
    std::fill(std::begin(junk), std::end(junk), 0xA5);
    HDC fakeDc = reinterpret_cast<HDC>(junk);
    HGDIOBJ fakeObject = reinterpret_cast<HGDIOBJ>(junk);

    Surface window({16, 16});
    HDC memory = CreateCompatibleDC(nullptr);
    RECT rect{0, 0, 8, 8};
    // Freed last, so that no later allocation in this test takes their addresses.
    HDC goneDc = CreateCompatibleDC(nullptr);
    DeleteDC(goneDc);
    HGDIOBJ goneObject = LoadBitmap(nullptr, "K1");
    DeleteObject(goneObject);
    const auto whiteBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (HDC dc : {static_cast<HDC>(nullptr), fakeDc, goneDc}) {
        // Null is a valid reference for this call, so the fake handle stands in for it in the
        // first round.
        EXPECT_EQ(CreateCompatibleDC(dc == nullptr ? fakeDc : dc), nullptr);
        EXPECT_EQ(SelectObject(dc, whiteBrush), nullptr);
        EXPECT_FALSE(BitBlt(dc, 0, 0, 8, 8, memory, 0, 0, SRCCOPY));
        EXPECT_FALSE(BitBlt(window.dc, 0, 0, 8, 8, dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(DeleteDC(dc));
        // SetBkMode returns the previous mode, so 0 is its answer for failure.
        EXPECT_EQ(SetBkMode(dc, TRANSPARENT), 0);
        EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
        EXPECT_EQ(FillRect(dc, &rect, whiteBrush), 0);
    }
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(nullptr), fakeObject, goneObject}) {
        EXPECT_EQ(SelectObject(memory, object), nullptr);
        EXPECT_EQ(FillRect(window.dc, &rect, object), 0);
        EXPECT_FALSE(DeleteObject(object));
    }
    EXPECT_EQ(FillRect(window.dc, nullptr, whiteBrush), 0);
    HBITMAP bitmap = LoadBitmap(nullptr, "K1");
    EXPECT_EQ(FillRect(window.dc, &rect, bitmap), 0) << "a bitmap is no brush";
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(BitBlt(window.dc, 0, 0, 8, 8, memory, 0, 0, 0x00EE0086)) << "only SRCCOPY";
    // Values that stand for no stock object, before, between and after those in use.
    for (int index : {-1, 6, 12, 14})
        EXPECT_EQ(GetStockObject(index), nullptr) << index;
    // None of the refused calls may have painted or reported anything.
    EXPECT_TRUE(window.untouchedOutside({}));
    EXPECT_TRUE(window.changes.empty());
    EXPECT_TRUE(DeleteDC(memory));
}

TEST_F(gdi, FillRectPaintsTheBrushColourInsideTheClip)
{
    const struct {
        int brush;
        int gray;
    } brushes[] = {{WHITE_BRUSH, 255},
                   {LTGRAY_BRUSH, 192},
                   {GRAY_BRUSH, 128},
                   {DKGRAY_BRUSH, 64},
                   {BLACK_BRUSH, 0}};
    // Moved by (2, 3), the rectangle covers columns 2 to 11 and rows 3 to 12. The clip starts at
    // (5, 5), which leaves columns 5 to 11 and rows 5 to 12, so 7 by 8 pixels.
    const QRect expected(5, 5, 7, 8); // (0,0)-(10,10) moved by the origin, then clipped
    for (const auto& b : brushes) {
        SCOPED_TRACE(b.brush);
        Surface window({40, 30}, {5, 5, 30, 20}, {2, 3});
        RECT rect{0, 0, 10, 10};
        EXPECT_NE(FillRect(window.dc, &rect, static_cast<HBRUSH>(GetStockObject(b.brush))), 0);
        EXPECT_EQ(window.image.pixel(expected.topLeft()), qRgb(b.gray, b.gray, b.gray));
        EXPECT_EQ(window.image.pixel(expected.bottomRight()), qRgb(b.gray, b.gray, b.gray));
        EXPECT_TRUE(window.untouchedOutside(expected));
        EXPECT_EQ(window.changes, std::vector<QRect>{expected});
    }

    Surface window({40, 30});
    RECT rect{0, 0, 10, 10};
    RECT inverted{10, 10, 0, 0};
    // A null brush and a rectangle with its edges swapped both count as success, yet paint nothing
    // and report nothing.
    EXPECT_NE(FillRect(window.dc, &rect, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
    EXPECT_NE(FillRect(window.dc, &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_TRUE(window.untouchedOutside({}));
    EXPECT_TRUE(window.changes.empty());
}

TEST_F(gdi, TextOutFillsItsCellAndDrawsDarkTextInIt)
{
    needGui();
    Surface window({200, 40}, {}, {3, 4});
    const QFontMetrics metrics(platformSystemFont());
    EXPECT_GE(metrics.height(), 13);
    EXPECT_LE(metrics.height(), 20);
    // One Windows-1252 byte for the umlaut makes the text 8 bytes long. The escape ends before the
    // t, which is no hexadecimal digit.
    const char text[] = "Ger\xE4t 42";
    // The text is placed at (10, 5) and the surface's origin is (3, 4), so the cell begins at (13,
    // 9). It is as wide as the text's advance and as high as the font.
    const QRect cell(13, 9, metrics.horizontalAdvance(QString::fromUtf8("Gerät 42")),
                     metrics.height());

    EXPECT_TRUE(TextOut(window.dc, 10, 5, text, 8));
    const QRect dark = darkArea(window.image);
    ASSERT_FALSE(dark.isNull()) << "no text drawn";
    // A glyph may stick out of its advance a little, hence one pixel of tolerance on the left and
    // right, but none above or below.
    EXPECT_TRUE(cell.adjusted(-1, 0, 1, 0).contains(dark)) << "text outside its cell";
    // Each pixel must be white or dark: background colour would show a gap in the fill, and grey
    // would show smoothed letters.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ASSERT_TRUE(window.image.pixel(x, y) == white || isDark(window.image.pixel(x, y)))
                << "opaque text cell not filled at " << x << "," << y;
    ASSERT_EQ(window.changes.size(), 1u);
    EXPECT_TRUE(window.changes[0].contains(cell));
    EXPECT_TRUE(window.changes[0].adjusted(-1, 0, 1, 0).contains(dark));
    EXPECT_TRUE(window.untouchedOutside(window.changes[0]));
}

TEST_F(gdi, TransparentTextLeavesTheBackground)
{
    needGui();
    Surface window({200, 40});
    // The call returns the mode it replaces, so this shows that a new DC starts opaque.
    EXPECT_EQ(SetBkMode(window.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(window.dc, TRANSPARENT), TRANSPARENT);
    EXPECT_TRUE(TextOut(window.dc, 10, 5, "Verbindung", 10));
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb pixel = window.image.pixel(x, y);
            ASSERT_TRUE(pixel == background || isDark(pixel)) << x << "," << y;
            dark += isDark(pixel);
        }
    // Without this the loop would also pass for a surface on which no text was drawn.
    EXPECT_GT(dark, 20);
}

TEST_F(gdi, TextOutStaysInsideTheClip)
{
    needGui();
    // The text starts at column 10, left of the clip's first column 30, so drawing has to begin
    // outside and be cut.
    const QRect clip(30, 0, 20, 40);
    Surface window({200, 40}, clip);
    EXPECT_TRUE(TextOut(window.dc, 10, 5, "WWWWWWWWWW", 10));
    EXPECT_TRUE(window.untouchedOutside(clip));
    EXPECT_FALSE(darkArea(window.image).isNull()) << "nothing drawn inside the clip";
    ASSERT_EQ(window.changes.size(), 1u);
    EXPECT_TRUE(clip.contains(window.changes[0]));
}

TEST_F(gdi, TextOutReadsWindows1252AndUsesTheSelectedFont)
{
    needGui();
    // Draws one character on a white surface of its own and returns the box of its ink. A null
    // font leaves the system font selected. The DC is gone on return, so no font stays selected in
    // it.
    auto inkOf = [](const char* text, HGDIOBJ font) {
        Surface window({100, 60}, {}, {}, white);
        if (font != nullptr)
            SelectObject(window.dc, font);
        EXPECT_TRUE(TextOut(window.dc, 5, 5, text, 1));
        return darkArea(window.image);
    };
    const QRect plain = inkOf("A", nullptr);
    const QRect umlaut = inkOf("\xC4", nullptr); // Ä
    ASSERT_FALSE(plain.isNull());
    // y grows downwards, so dots above the letter give the umlaut a smaller top while both stand
    // on the same baseline.
    EXPECT_LT(umlaut.top(), plain.top()) << "no dots above the A";
    EXPECT_EQ(umlaut.bottom(), plain.bottom());
    // The euro sign and the low double quote; Latin-1 would make both the same control code box.
    EXPECT_LT(inkOf("\x80", nullptr).top(), inkOf("\x84", nullptr).top());

    QFont big = platformSystemFont();
    big.setPixelSize(40);
    HGDIOBJ font = platformCreateFont(big);
    EXPECT_GT(inkOf("A", font).height(), 2 * plain.height());
    EXPECT_TRUE(DeleteObject(font));
}

// Unsmoothed letters stand on whole pixels. Drawn with fractional advances each letter was
// rounded on its own and words showed gaps ("Musterst adt"); with the font's own whole-pixel
// advances a text drawn at once is exactly its letters drawn one after another.
TEST_F(gdi, TextOutPlacesEveryLetterAtTheFontsOwnAdvance)
{
    needGui();
    const QFontMetrics metrics(platformSystemFont());
    const char* const texts[] = {
        "Musterstadt",
        "Bereitschaftsbetrieb",
        "ZELK GmbH, 12345 Musterstadt",
        "Konfigurieren und Verbindung aufbauen",
        "Informationen zu Trivo21",
        "AVATAR Tea", // pairs a kerning font would move closer
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::string whole(text);
        Surface once({340, 30}, {}, {}, white);
        Surface letters({340, 30}, {}, {}, white);
        ASSERT_TRUE(TextOut(once.dc, 3, 5, text, static_cast<int>(whole.size())));
        int x = 3;
        for (char letter : whole) {
            // The length is passed, so a single character without a terminating zero will do.
            ASSERT_TRUE(TextOut(letters.dc, x, 5, &letter, 1));
            // Goes through unsigned char because a plain char may be negative for bytes above 127,
            // which would give another character.
            x += metrics.horizontalAdvance(QChar(static_cast<unsigned char>(letter)));
        }
        // The loop leaves x at the start of 3 plus the sum of the single advances. Kerning or
        // fractional widths would make the whole text differ from that sum.
        EXPECT_EQ(metrics.horizontalAdvance(QString::fromLatin1(text)), x - 3)
            << "the text is not as wide as its letters";
        const QRect ink = darkArea(once.image);
        ASSERT_FALSE(ink.isNull());
        EXPECT_LE(ink.right(), x) << "ink beyond the advance";
        EXPECT_TRUE(once.image == letters.image) << "letters placed apart from their advances";
    }
}

TEST_F(gdi, TextOutWithoutAGuiApplicationFailsQuietly)
{
    // The application made by needGui lives until the process ends, so this test does its work
    // only where no text test ran before it.
    if (qGuiApp != nullptr)
        GTEST_SKIP() << "a GUI application exists in this process already";
    Surface window({50, 20});
    EXPECT_FALSE(TextOut(window.dc, 0, 0, "x", 1));
    EXPECT_TRUE(window.changes.empty());
}

} // namespace
