// SPDX-License-Identifier: MIT
// Printer DCs: a document drawn page by page into a PDF file and read back as a reader of the
// file sees it (tests/pdf_reader.h), the calls outside a page,
// a file that cannot be written, and the print and save dialogs with and without the user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "platform/print.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "tests/pdf_reader.h"
#include "tests/program_fixture.h"
#include "tests/test_files.h"

namespace
{

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and takes back whatever dialog hooks it set. Derived
// fixtures that override SetUp or TearDown have to call these too, or the folder and the hooks are
// not looked after.
class Printing : public testing::Test
{
  protected:
    void SetUp() override
    {
        // A missing tool fails the test instead of skipping it: a fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_TRUE(havePoppler()) << "pdftotext, pdfinfo and pdftoppm (poppler-utils) are needed";
        // Process id and test name together keep test programs running at the same time out of
        // each other's files. The path goes unquoted into the shell commands of pdf_reader.h, so
        // it must hold no blank.
        folder = (fs::path(testing::TempDir()) /
                  ("print_test_" + std::to_string(getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        // A run that broke off may have left a folder of the same name once process ids repeat.
        // The tests compare the folder's contents, so it has to start empty.
        removeTree(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The hooks hold references to locals of the test body, which are gone by now. Clearing
        // them also lets the OwnerWindow tests reach the real dialogs.
        PlatformSetPrintDialogHook(nullptr);
        PlatformSetSaveFileHook(nullptr);
        removeTree(folder);
    }
    std::string file(const std::string& name) const { return folder + "/" + name; }

    std::string folder;
};

// A negative height asks for the height of the characters, a positive one for that of the whole
// cell. The caller owns the font and deletes it once it is no longer selected into a DC.
HFONT arial(int height, int weight = FW_NORMAL)
{
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
}

// The line is passed on as Windows-1252 bytes, so its strlen is also its number of characters.
// Returns what TextOut returns, FALSE where drawing is refused.
BOOL text(HDC dc, int x, int y, const char* line)
{
    return TextOut(dc, x, y, line, static_cast<int>(std::strlen(line)));
}

TEST_F(Printing, PdfPagesReadBackAsWritten)
{
    HDC dc = CreateDC("PDF", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // The expected sizes follow from A4 at 300 pixels per inch: 210 / 25.4 * 300 = 2480.3 and 297
    // / 25.4 * 300 = 3507.9. The tolerance of one leaves the direction of rounding open.
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    EXPECT_NEAR(GetDeviceCaps(dc, HORZRES), 2480, 1) << "A4 is 210 mm wide";
    EXPECT_NEAR(GetDeviceCaps(dc, VERTRES), 3508, 1) << "and 297 mm high";
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 297);
    // With no unprintable margin, pixel 0 lies on the edge of the paper. The positions measured in
    // points at the end of this test depend on that.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, HORZRES));
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);

    const std::string pdf = file("zwei_Seiten.pdf");
    DOCINFO info{sizeof(DOCINFO), "Probe", pdf.c_str()};
    ASSERT_GT(StartDoc(dc, &info), 0);
    HFONT font = arial(-42, FW_BOLD); // 10 points at 300 pixels per inch
    // The font selected before is kept so that it can be put back: a font must not be deleted
    // while a DC still has it selected.
    HGDIOBJ previous = SelectObject(dc, font);
    EXPECT_NE(previous, nullptr);
    ASSERT_GT(StartPage(dc), 0);
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the "e" of "Straße" is one.
    EXPECT_TRUE(text(dc, 300, 300,
                     "Inbetriebnahmeprotokoll f\xFCr Stra\xDF"
                     "e 5"));
    EXPECT_TRUE(MoveToEx(dc, 300, 400, nullptr));
    EXPECT_TRUE(LineTo(dc, 2180, 400));
    ASSERT_GT(EndPage(dc), 0);
    // Tried between two good pages, so that the search for "zwischen" in the finished file also
    // proves that the refused text did not slip onto either of them.
    EXPECT_FALSE(text(dc, 300, 300, "zwischen den Seiten")) << "no page is open";
    ASSERT_GT(StartPage(dc), 0);
    // In Windows-1252 \x96 is an en dash and \xC4 is Ä. Both must come back from the PDF as the
    // UTF-8 characters compared below.
    EXPECT_TRUE(text(dc, 300, 3000, "Seite 2 \x96 \xC4nderungen"));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    SelectObject(dc, previous);
    DeleteObject(font);
    EXPECT_TRUE(DeleteDC(dc));

    EXPECT_EQ(pdfPages(pdf), 2);
    const std::string read = pdfText(pdf);
    // pdftotext ends a page with a form feed, so what stands before the first one is page one and
    // the rest is page two. This shows that each line landed on its own page.
    const std::size_t pageBreak = read.find('\f');
    ASSERT_NE(pageBreak, std::string::npos) << read;
    EXPECT_NE(read.substr(0, pageBreak).find("Inbetriebnahmeprotokoll für Straße 5"),
              std::string::npos)
        << read;
    EXPECT_NE(read.substr(pageBreak).find("Seite 2 – Änderungen"), std::string::npos) << read;
    EXPECT_EQ(read.find("zwischen"), std::string::npos);

    // Where and how large the words stand, in points (1/72 inch): the pixels are 1/300 inch.
    const std::string boxes = commandOutput("pdftotext -bbox -f 1 -l 1 " + pdf + " -");
    const std::size_t word = boxes.find(">Inbetriebnahmeprotokoll<");
    ASSERT_NE(word, std::string::npos) << boxes;
    // Steps back from the word to the "<word" that opens its element and cuts just before the
    // closing ">", which leaves the tag with its four coordinates. The sscanf format below relies
    // on their order.
    const std::string tag =
        boxes.substr(boxes.rfind("<word", word), word - boxes.rfind("<word", word));
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    ASSERT_EQ(std::sscanf(tag.c_str(), "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                          &xMin, &yMin, &xMax, &yMax),
              4)
        << tag;
    // TextOut places the upper left corner of the text by default, so pixel 300 becomes 300 * 72 /
    // 300 = 72 points both from the left and from the top.
    EXPECT_NEAR(xMin, 72.0, 1.0) << "300 pixels from the left edge are one inch";
    EXPECT_NEAR(yMin, 72.0, 2.0);
    // The box spans the font's ascent and descent, not the character height alone. 42 pixels are
    // 10.08 points, and the cell around them is about 11.5 points high.
    EXPECT_NEAR(yMax - yMin, 11.5, 1.5) << "a 10-point font";
}

// Takes one DC through its states in order: no document, a document without a page, an open page,
// a closed page, an ended document, a freed DC. In each, the calls that do not belong there must
// report failure, and the proper next call must still work afterwards.
TEST_F(Printing, CallsOutsideTheirPlaceFailAndChangeNothing)
{
    HDC dc = CreateDC("pdf", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << "the driver's name without regard to case";
    RECT square{0, 0, 10, 10};
    EXPECT_FALSE(text(dc, 0, 0, "x")) << "no document";
    EXPECT_EQ(FillRect(dc, &square, GetStockObject(BLACK_BRUSH)), 0);
    EXPECT_FALSE(LineTo(dc, 5, 5));
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_EQ(AbortDoc(dc), SP_ERROR);
    // The missing file name is refused for a DC made by the "PDF" driver. A DC from the print
    // dialog accepts it, as PrintDialogGivesAPrinterDc shows, because the dialog has already
    // settled where the output goes.
    DOCINFO noFile{sizeof(DOCINFO), "Probe", nullptr};
    EXPECT_EQ(StartDoc(dc, &noFile), SP_ERROR) << "a PDF needs its file";
    EXPECT_EQ(StartDoc(dc, nullptr), SP_ERROR);

    const std::string pdf = file("a.pdf");
    DOCINFO info{sizeof(DOCINFO), "Probe", pdf.c_str()};
    ASSERT_GT(StartDoc(dc, &info), 0);
    // The refused second StartDoc must leave the first document alive, which the StartPage below
    // confirms.
    EXPECT_EQ(StartDoc(dc, &info), SP_ERROR) << "one document at a time";
    EXPECT_FALSE(text(dc, 0, 0, "x")) << "no page yet";
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR) << "a page is open";
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    // The old handle is used on purpose here and in the next call: a freed DC has to be recognised
    // and refused, not touched.
    EXPECT_FALSE(DeleteDC(dc)) << "freed once";
    EXPECT_EQ(StartDoc(dc, &info), SP_ERROR) << "a freed DC";

    // An unknown printer and the screen both yield no printer DC, so callers have to test the
    // result for null.
    EXPECT_EQ(CreateDC("WINSPOOL", "Kein solcher Drucker", nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDC("DISPLAY", nullptr, nullptr, nullptr), nullptr);
}

// A file that cannot be written is known at StartDoc; a document that does not end leaves a
// file that was there as it was.
TEST_F(Printing, FileNotWrittenOrAbortedStaysAsItWas)
{
    HDC dc = CreateDC("PDF", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::string nowhere = file("kein/Ordner/x.pdf");
    DOCINFO lost{sizeof(DOCINFO), "Probe", nowhere.c_str()};
    EXPECT_EQ(StartDoc(dc, &lost), SP_ERROR);
    EXPECT_FALSE(fs::exists(nowhere));
    // The output name is an existing folder here, a path that exists but can never be opened as a
    // file.
    const std::string folderAsFile = folder;
    DOCINFO onFolder{sizeof(DOCINFO), "Probe", folderAsFile.c_str()};
    EXPECT_EQ(StartDoc(dc, &onFolder), SP_ERROR);

    const std::string pdf = file("alt.pdf");
    writeAll(pdf, "das alte Protokoll");
    DOCINFO info{sizeof(DOCINFO), "Probe", pdf.c_str()};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(text(dc, 100, 100, "neu"));
    // Text is already on an open page at this point, so the old bytes show that output is held
    // back until the document ends.
    EXPECT_EQ(readAll(pdf), "das alte Protokoll") << "nothing is written before EndDoc";
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_EQ(readAll(pdf), "das alte Protokoll");

    // The same DC takes a new document after AbortDoc. This one is left with its page open, so
    // that DeleteDC has to discard it.
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(text(dc, 100, 100, "halb"));
    EXPECT_TRUE(DeleteDC(dc)) << "a document still open is dropped";
    EXPECT_EQ(readAll(pdf), "das alte Protokoll");
    // Covers the failed, the aborted and the dropped document at once: alt.pdf must be the only
    // name left in the folder.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "alt.pdf") << "a temporary file left behind";

    // Root may write regardless of permission bits, so the check would prove nothing there. Only
    // the folder's mode changes, not that of alt.pdf, so the refusal comes from the folder.
    if (!asRoot()) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        HDC again = CreateDC("PDF", nullptr, nullptr, nullptr);
        EXPECT_EQ(StartDoc(again, &info), SP_ERROR) << "a folder that cannot be written";
        DeleteDC(again);
        // Without write permission on the folder, TearDown could not remove the files in it.
        fs::permissions(folder, fs::perms::owner_all);
    }
}

// Pictures, areas and lines on the page, looked at as pdftoppm draws the page.
TEST_F(Printing, PicturesAreasAndLinesOnThePage)
{
    HDC dc = CreateDC("PDF", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::string pdf = file("bild.pdf");
    DOCINFO info{sizeof(DOCINFO), "Bild", pdf.c_str()};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);

    // The bitmap is drawn by way of a memory DC: it is selected there, copied to the page, and
    // then deselected before bitmap and DC are deleted.
    HDC memory = CreateCompatibleDC(dc);
    ASSERT_NE(memory, nullptr);
    HBITMAP tile = LoadBitmap(PlatformInstance(), "k3"); // the red gauge cell, 16 x 32
    ASSERT_NE(tile, nullptr);
    HGDIOBJ before = SelectObject(memory, tile);
    // One inch wide and two high: the cell's red face fills the middle.
    EXPECT_TRUE(StretchBlt(dc, 300, 300, 300, 600, memory, 0, 0, 16, 32, SRCCOPY));
    // As it is: 16 x 32 printer pixels, a speck at 300 per inch.
    EXPECT_TRUE(BitBlt(dc, 1200, 300, 16, 32, memory, 0, 0, SRCCOPY));
    SelectObject(memory, before);
    DeleteObject(tile);
    DeleteDC(memory);

    // Spans x 900 to 1200 and y 300 to 600, leaving a white gap to the stretched cell, which ends
    // at x 600. The probes at x 1050 and 1500 fall inside the block and beside it.
    RECT block{900, 300, 1200, 600};
    EXPECT_NE(FillRect(dc, &block, GetStockObject(BLACK_BRUSH)), 0);
    // The pen's width is centred on the line, so at y 1200 it covers about 1185 to 1215. That is
    // three pixels in the picture read back, enough to probe its middle without hitting a blended
    // edge.
    HPEN thick = CreatePen(PS_SOLID, 30, RGB(0, 0, 255));
    ASSERT_NE(thick, nullptr);
    // SelectObject returns what was selected before, which shows that a new DC starts with the
    // stock black pen.
    EXPECT_EQ(SelectObject(dc, thick), GetStockObject(BLACK_PEN));
    POINT was{};
    EXPECT_TRUE(MoveToEx(dc, 300, 1200, &was));
    EXPECT_TRUE(LineTo(dc, 2100, 1200));
    POINT now{};
    // MoveToEx hands back the position it leaves, so this call serves to read where LineTo ended.
    MoveToEx(dc, 0, 0, &now);
    EXPECT_EQ(now.x, 2100) << "LineTo moves the current position";
    EXPECT_EQ(CreatePen(2, 1, 0), nullptr) << "only solid and null pens";
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(thick);
    DeleteDC(dc);

    // pdfPicture cuts the last four characters off the PNG path because pdftoppm adds ".png"
    // itself, so the picture lies beside the PDF as bild.pdf.png.
    const QImage page = pdfPicture(pdf, 30, pdf + ".png"); // a tenth of the printer's pixels
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 248, 1);
    // Takes printer pixels and divides by ten for the picture: (450, 600), the middle of the
    // stretched cell, is read at (45, 60). The colour limits are loose because scaling down blends
    // neighbouring pixels.
    auto at = [&](int x, int y) { return page.pixelColor(x / 10, y / 10); };
    EXPECT_GT(at(450, 600).red(), 200) << "the stretched red cell";
    EXPECT_LT(at(450, 600).green(), 60);
    EXPECT_LT(at(1050, 450).lightness(), 40) << "the black area";
    EXPECT_GT(at(1500, 450).lightness(), 230) << "white beside it";
    EXPECT_GT(at(1200, 1200).blue(), 200) << "the thick blue line";
    EXPECT_LT(at(1200, 1200).red(), 60);
    EXPECT_GT(at(1200, 1300).lightness(), 230) << "thirty pixels are a tenth of an inch";
}

// No document is started here: measuring needs only the DC and a selected font, so a caller can
// lay out a page before StartDoc.
TEST_F(Printing, TextIsMeasuredInTheDevicesPixels)
{
    HDC dc = CreateDC("PDF", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    HFONT small = arial(-42);
    HFONT large = arial(-84);
    SelectObject(dc, small);
    SIZE wide{}, narrow{}, doubled{};
    ASSERT_TRUE(GetTextExtentPoint(dc, "MMMM", 4, &wide));
    ASSERT_TRUE(GetTextExtentPoint(dc, "iiii", 4, &narrow));
    // Four wide and four narrow letters must differ clearly, which a font of fixed pitch would not
    // give.
    EXPECT_GT(wide.cx, 2 * narrow.cx);
    TEXTMETRIC metrics{};
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, wide.cy);
    EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
    EXPECT_NEAR(metrics.tmHeight, 48, 3) << "a cell a little higher than the 42 pixels asked";
    SelectObject(dc, large);
    ASSERT_TRUE(GetTextExtentPoint(dc, "MMMM", 4, &doubled));
    // Twice the height should give twice the width. The few pixels allowed are for rounding the
    // advances of four letters.
    EXPECT_NEAR(doubled.cx, 2 * wide.cx, 4);

    HFONT cell = arial(100);
    SelectObject(dc, cell);
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_NEAR(metrics.tmHeight, 100, 3) << "a positive height is the cell's";
    // The stock font takes the place of the last test font, so that none of the three is still
    // selected when they are deleted.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (HFONT font : {small, large, cell})
        DeleteObject(font);
    // The DC is still valid here, so the failure comes from the null size alone. The freed DC is
    // tried separately below, with a good size.
    EXPECT_FALSE(GetTextExtentPoint(dc, "x", 1, nullptr));
    DeleteDC(dc);
    EXPECT_FALSE(GetTextExtentPoint(dc, "x", 1, &wide)) << "a freed DC";
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
}

// The print dialog's printer, as the user leaves it: here printing into a file.
TEST_F(Printing, PrintDialogGivesAPrinterDc)
{
    const std::string pdf = file("gedruckt.pdf");
    // Starts with a value no real owner has. Finding null afterwards shows both that the hook ran
    // and that it was given the request's empty owner.
    HWND seenOwner = reinterpret_cast<HWND>(1);
    // Stands in for the user: true means the dialog was confirmed, and the path written to output
    // is the file the printer prints into.
    PlatformSetPrintDialogHook([&](HWND owner, std::string* output) {
        seenOwner = owner;
        *output = pdf;
        return true;
    });
    PRINTDLG request{};
    request.lStructSize = sizeof request;
    request.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    ASSERT_TRUE(PrintDlg(&request));
    EXPECT_EQ(seenOwner, nullptr);
    ASSERT_NE(request.hDC, nullptr);
    EXPECT_EQ(request.nCopies, 1);
    HDC dc = request.hDC;
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    // The resolution is asked for, not assumed to be 300, and the positions and font size below
    // scale with it. At 300, a width of 2480 pixels gives 2480 * 25.4 / 300 = 210 mm.
    const int perInch = GetDeviceCaps(dc, LOGPIXELSX);
    EXPECT_GE(perInch, 300);
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH) * 25.4 / perInch, 210, 1) << "A4";
    EXPECT_GE(GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, HORZRES));
    DOCINFO info{sizeof(DOCINFO), "Protokoll", nullptr};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    // A seventh of an inch is about 10 points. At 300 pixels per inch the integer division gives
    // -42, the height used in the other tests.
    HFONT font = arial(-perInch / 7);
    SelectObject(dc, font);
    EXPECT_TRUE(text(dc, perInch, perInch, "vom Drucker"));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteDC(dc);
    EXPECT_NE(pdfText(pdf).find("vom Drucker"), std::string::npos);

    PlatformSetPrintDialogHook([](HWND, std::string*) { return false; });
    // The DC from the first round is deleted already. A value that is not null is put in so that
    // the check below proves a cancelled PrintDlg clears the field.
    request.hDC = reinterpret_cast<HDC>(1);
    EXPECT_FALSE(PrintDlg(&request));
    EXPECT_EQ(request.hDC, nullptr);
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled is no error";
}

TEST_F(Printing, SaveDialogAnswers)
{
    char path[64] = "Protokoll Beispiel.pdf";
    std::string proposed;
    std::string answer;
    // Both strings are captured by reference: the loop below changes answer before each call, and
    // proposed keeps the name offered in the latest one.
    PlatformSetSaveFileHook([&](HWND, const std::string& name, std::string* chosen) {
        proposed = name;
        *chosen = answer;
        return true;
    });
    OPENFILENAME request{};
    request.lStructSize = sizeof request;
    // The filter is a list of pairs, label and pattern, closed by an empty string. The literal's
    // own terminator supplies the second of the two closing zeros.
    request.lpstrFilter = "PDF-Dateien (*.pdf)\0*.pdf\0";
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrDefExt = "pdf";
    request.Flags = OFN_OVERWRITEPROMPT;

    struct Case {
        std::string chosen;
        BOOL result;
        DWORD error;
        const char* path; // lpstrFile afterwards
    };
    // The order matters, since all cases share one path buffer: the two failing ones must leave
    // the result of the second. Names arrive as UTF-8 and are stored as Windows-1252, so ß shrinks
    // to one byte. The long name has 5 + 80 + 4 = 89 characters and cannot fit into 64 bytes, and
    // the check mark has no place in that code page.
    const Case cases[] = {
        {"/tmp/Stra\xC3\x9F"
         "e.pdf",
         TRUE, 0,
         "/tmp/Stra\xDF"
         "e.pdf"},
        {"/tmp/ohne", TRUE, 0, "/tmp/ohne.pdf"},
        {"/tmp/" + std::string(80, 'x') + ".pdf", FALSE, FNERR_BUFFERTOOSMALL, "/tmp/ohne.pdf"},
        {"/tmp/\xE2\x9C\x93.pdf", FALSE, FNERR_INVALIDFILENAME, "/tmp/ohne.pdf"}, // a check mark
    };
    for (const Case& c : cases) {
        answer = c.chosen;
        EXPECT_EQ(GetSaveFileName(&request), c.result) << c.chosen;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.chosen;
        EXPECT_STREQ(path, c.path) << c.chosen;
    }
    // This is what the last case was offered. The buffer has held that name since the second case,
    // so the extension added there is part of the next proposal.
    EXPECT_EQ(proposed, "/tmp/ohne.pdf") << "the name in lpstrFile is proposed";

    PlatformSetSaveFileHook([](HWND, const std::string&, std::string*) { return false; });
    EXPECT_FALSE(GetSaveFileName(&request));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(path, "/tmp/ohne.pdf");
}

// The dialogs themselves: modal to their owner, which is disabled while they are open, and
// answered as a user would.
class OwnerWindow : public Printing
{
  protected:
    // Static, because a window class takes a plain function pointer and a member function would
    // need an object.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProc(window, message, wParam, lParam);
    }
    void SetUp() override
    {
        Printing::SetUp();
        // SetUp runs for each test, but a class name can be registered only once in a process. The
        // static keeps the first result, and each test then asserts it.
        static const bool registered = [] {
            WNDCLASS windowClass{};
            windowClass.lpfnWndProc = procedure;
            windowClass.hInstance = PlatformInstance();
            windowClass.lpszClassName = "PrintTestOwner";
            return RegisterClass(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        owner = CreateWindow("PrintTestOwner", "Besitzer", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                             nullptr, nullptr, PlatformInstance(), nullptr);
        ASSERT_NE(owner, nullptr);
        ShowWindow(owner, SW_SHOW);
    }
    void TearDown() override
    {
        // The timer's callback asks about owner, so it has to stop before that window is
        // destroyed.
        poller.stop();
        DestroyWindow(owner);
        Printing::TearDown();
    }

    // Calls act on the first visible widget of type T once it is up, and then again until it
    // returns true; gives up after five seconds.
    template <typename T> void whenShown(std::function<bool(T*)> act)
    {
        // Has to be called before the dialog is opened: the dialog call blocks until it is
        // answered, and the timer fires only from the event loop running inside it.
        polls = 0;
        poller.setInterval(10);
        // Removes the action of an earlier call. Otherwise both would run on each tick.
        QObject::disconnect(&poller, nullptr, nullptr, nullptr);
        // The action is captured by value because whenShown has long returned when the timer first
        // fires.
        QObject::connect(&poller, &QTimer::timeout, [this, act] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* found = qobject_cast<T*>(widget);
                if (found != nullptr && found->isVisible()) {
                    // Noted before the action runs, since the action may close the dialog and so
                    // enable the owner again.
                    ownerWasDisabled = !IsWindowEnabled(owner);
                    if (act(found)) {
                        poller.stop();
                        return;
                    }
                }
            }
            if (++polls > 500)
                poller.stop();
        });
        poller.start();
    }

    QTimer poller;
    int polls = 0;
    HWND owner = nullptr;
    // Starts as false, so a dialog that was never seen fails the check instead of passing
    // unnoticed.
    bool ownerWasDisabled = false;
};

TEST_F(OwnerWindow, SaveDialogTakesATypedName)
{
    // Looks up the line edit by the object name it has in Qt's own file dialog. Returning false
    // while it is not there makes the timer try again. The screenshot comes before the Return key,
    // which closes the dialog.
    whenShown<QFileDialog>([](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr)
            return false;
        name->setText(QStringLiteral("Anlage"));
        dialog->grab().save(QString::fromStdString(screenshotPath("save_file_dialog.png")));
        QTest::keyClick(name, Qt::Key_Return);
        return true;
    });
    // Empty, so no name is proposed and the result is put together from three parts: the initial
    // folder, the typed "Anlage" and the default extension, giving folder/Anlage.pdf.
    char path[256] = "";
    const std::string initial = folder;
    OPENFILENAME request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = "PDF-Dateien (*.pdf)\0*.pdf\0";
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrInitialDir = initial.c_str();
    request.lpstrTitle = "Protokoll als PDF speichern";
    request.lpstrDefExt = "pdf";
    ASSERT_TRUE(GetSaveFileName(&request)) << CommDlgExtendedError();
    EXPECT_EQ(std::string(path), folder + "/Anlage.pdf");
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner comes back";
}

TEST_F(OwnerWindow, PrintDialogCancelled)
{
    // Rejecting the real dialog must look to the caller just like the hook that returns false: no
    // DC and no error code.
    whenShown<QPrintDialog>([](QPrintDialog* dialog) {
        dialog->grab().save(QString::fromStdString(screenshotPath("print_dialog.png")));
        dialog->reject();
        return true;
    });
    PRINTDLG request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.Flags = PD_RETURNDC | PD_NOPAGENUMS;
    EXPECT_FALSE(PrintDlg(&request));
    EXPECT_EQ(request.hDC, nullptr);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(ownerWasDisabled);
    // The owner has to be enabled again after a cancelled dialog too, or the user could no longer
    // reach the window.
    EXPECT_TRUE(IsWindowEnabled(owner));
}

} // namespace
