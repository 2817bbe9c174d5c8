// SPDX-License-Identifier: MIT
// The main window on the offscreen platform: both styles on their pixels and texts, the
// button bar under the mouse, the menu's items and check marks, the fixed frame, the start-up
// check.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "gui_helpers.h"
#include "link/exchange_record.h"
#include "platform/resource.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "settings/current_settings.h"
#include "ui/button_bar.h"
#include "ui/main_window.h"
#include "ui/program_handles.h"

namespace
{

// Runs the program's main window by sending it messages and judges it by its pixels, the texts it
// draws, the dialogs it opens and the profile it saves. A test writes the profile first, then
// calls start(), because the settings are read from it when the window is created; repaint() then
// begins a new record of drawn texts. Hooks set in SetUp fill the fixture's vectors and answer
// dialogs and message boxes, so nothing waits for a user. CurrentSettings, pressedButton and
// mainWindow are globals that outlive a test, hence the resetting before and the destroying after
// it. The last two tests check the menu template and run the adapter check against a device in
// memory.
struct DrawnText {
    int x, y;
    std::string text;
};

// Templates that stand in for the settings dialogs, so that a command shows up as the
// dialog it opens.
const DialogItemTemplate probeItems[] = {
    {"BUTTON", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 40, 14},
};
// The caption identifies the dialog in the tests, which compare it whole, so the space at its end
// matters.
const DialogTemplate interfaceProbe = {"KONFIGURATION",
                                       WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                       10,
                                       10,
                                       100,
                                       40,
                                       "Konfiguration ",
                                       8,
                                       "MS Sans Serif",
                                       probeItems,
                                       1};
// Shares the OK button with the other probe and differs in name and caption, which is how a test
// tells the two commands apart.
const DialogTemplate parameterProbe = {"PARAMETER",
                                       WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                       10,
                                       10,
                                       100,
                                       40,
                                       "Parameter",
                                       8,
                                       "MS Sans Serif",
                                       probeItems,
                                       1};

// Drops the alpha byte, so that an opaque bitmap pixel can equal a surface pixel: 0xFF808080
// becomes 0x808080.
DWORD rgb(QRgb pixel)
{
    return static_cast<DWORD>(pixel & 0xFFFFFF);
}

class MainWindowTest : public testing::Test
{
  protected:
    ScratchProfile profile{"revuvodi-main"};
    std::vector<std::string> dialogs; // captions of the dialogs that opened
    std::vector<std::string> boxes;
    std::vector<DrawnText> texts;

    // Runs once, before the first test of the suite; the window class and the probe templates then
    // serve all its tests.
    static void SetUpTestSuite()
    {
        instanceHandle = PlatformInstance();
        registerMainClass(instanceHandle);
        PlatformRegisterDialog(&interfaceProbe);
        PlatformRegisterDialog(&parameterProbe);
    }

    void SetUp() override
    {
        // Settings and the held button left by the test before would otherwise show in this one.
        CurrentSettings = CurrentSettingsRecord{};
        pressedButton = 0;
        // The cancel is posted, not sent, so the dialog can finish opening and takes it from its
        // own message loop. Without it the SendMessage that opened a modal dialog would not
        // return.
        PlatformSetDialogHook([this](HWND dialog) {
            dialogs.push_back(captionOf(dialog));
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        PlatformSetMessageBoxHook([this](HWND, LPCSTR text, LPCSTR, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        PlatformSetTextOutHook([this](HDC, int x, int y, const std::string& text) {
            texts.push_back({x, y, text});
        });
    }

    void TearDown() override
    {
        // The window goes first, while the hooks can still take what it does on closing. The hooks
        // have to go too, since they hold a pointer to this fixture, which is deleted after the
        // test.
        destroyMainWindow(mainWindow);
        PlatformSetDialogHook(nullptr);
        PlatformSetMessageBoxHook(nullptr);
        PlatformSetTextOutHook(nullptr);
    }

    // The window posts its quit when it is destroyed; take it so later loops do not see it.
    static void drainQuit()
    {
        MSG message;
        // GetMessage returns 0 on the quit message, which ends the loop; messages queued ahead of
        // it are dispatched on the way. The limit of 1000 stops a window that keeps posting.
        for (int i = 0; i < 1000 && GetMessage(&message, nullptr, 0, 0); ++i)
            DispatchMessage(&message);
    }

    void start()
    {
        // A failing ASSERT leaves only start(), not the test that called it.
        ASSERT_EQ(createMainWindow(instanceHandle), 1);
        PlatformProcessEvents(50); // the posted port check runs
    }

    void repaint()
    {
        // Cleared before painting, because the tests that count texts expect those of a single
        // paint.
        texts.clear();
        repaintMainWindow(TRUE);
    }

    bool drawn(int x, int y, const std::string& text)
    {
        // Searches everything drawn since the last repaint(), so texts from a paint that a message
        // caused in between count as well.
        for (const DrawnText& t : texts)
            if (t.x == x && t.y == y && t.text == text)
                return true;
        return false;
    }

    DWORD pixel(int x, int y) { return PlatformSurfacePixel(mainWindow, x, y); }

    // The window shows the bitmap at (left, top): checked on a few of its pixels.
    void expectBitmapAt(const char* name, int left, int top)
    {
        QImage picture = resourceBitmap(name);
        ASSERT_FALSE(picture.isNull()) << name;
        // Samples the centre, a point just inside two opposite corners and one off the diagonal.
        // For a picture of 100 by 100 these are (50,50), (1,1), (98,98) and (33,66).
        for (auto [x, y] : {std::pair{picture.width() / 2, picture.height() / 2}, std::pair{1, 1},
                            std::pair{picture.width() - 2, picture.height() - 2},
                            std::pair{picture.width() / 3, picture.height() * 2 / 3}})
            EXPECT_EQ(pixel(left + x, top + y), rgb(picture.pixel(x, y)))
                << name << " at " << x << "," << y;
    }

    QWidget* client() { return PlatformWidget(mainWindow); }

    void mouse(UINT message, int x, int y)
    {
        // The position travels in one value, x in the low word and y in the high one. SendMessage
        // returns after the window has handled the message, so a test can check the result on its
        // next line.
        SendMessage(mainWindow, message, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
};

TEST_F(MainWindowTest, LargeStyleShowsButtonsAndSetStatus)
{
    profile.write("COM=COM1\r\nBAUD=9600\r\nISDN_NR=012 345\r\nCURRPAR=Halle\r\n");
    start();
    repaint();
    expectBitmapAt("config", 0, 0);
    expectBitmapAt("params", 100, 0);
    expectBitmapAt("send", 200, 0);
    // The status picture starts at y = 100, right below the buttons: window row 127 is its row 27.
    EXPECT_EQ(pixel(296, 127), rgb(resourceBitmap("status").pixel(296, 27)));
    EXPECT_TRUE(drawn(10, 107, "Halle: 012 345"));
    // With no button held the status line is the only text in the large style.
    EXPECT_EQ(texts.size(), 1u);

    mouse(WM_LBUTTONDOWN, 150, 50); // hold button 2
    EXPECT_EQ(pressedButton, 2);
    expectBitmapAt("params1", 100, 0);
    expectBitmapAt("config", 0, 0);
    // The held button's text appears where the status line stood. It was not among the texts
    // counted above, so the press itself must have caused the paint.
    EXPECT_TRUE(drawn(10, 107, ParamsButtonText));
    PlatformSaveScreenshot(mainWindow, screenshotPath("main-large-held.png").c_str());
}

TEST_F(MainWindowTest, SmallStyleShowsTheSettingsAsText)
{
    profile.write("COM=COM2\r\nBAUD=9600\r\nISDN_NR=012 345\r\nCURRPAR=Halle\r\nLOCAL_MSN=12\r\n"
                  "DISPSTYLE=1\r\n");
    start();
    repaint();
    expectBitmapAt("kcon", 0, 0);
    expectBitmapAt("kpar", 36, 0);
    expectBitmapAt("ksen", 72, 0);
    expectBitmapAt("oben", 108, 0);
    EXPECT_TRUE(drawn(120, 10, "Halle"));
    EXPECT_TRUE(drawn(10, 50, "COM2: 9600"));
    EXPECT_TRUE(drawn(10, 70, "12"));
    EXPECT_TRUE(drawn(120, 70, "012 345"));
    // The four are the name, the port with its speed, the own number and the number to dial; a
    // button's text would be a fifth.
    EXPECT_EQ(texts.size(), 4u) << "no status text while no button is held";

    // The small buttons are 36 pixels apart, so x = 80 lies on the third one, which begins at 72.
    mouse(WM_LBUTTONDOWN, 80, 10);
    expectBitmapAt("ksen1", 72, 0);
    EXPECT_TRUE(drawn(10, 107, SendButtonText));
    PlatformSaveScreenshot(mainWindow, screenshotPath("main-small-held.png").c_str());
}

TEST_F(MainWindowTest, UnknownSettingsShowOnlyTheSeparators)
{
    // Name and number are both missing here, which leaves only the ": " that joins them.
    profile.write("COM=COM1\r\nBAUD=9600\r\n");
    start();
    repaint();
    EXPECT_TRUE(drawn(10, 107, ": "));
    CurrentSettings.displayStyle = 1;
    // Emptied in the record and not in the profile, because starting without port or speed would
    // open the interface dialog.
    CurrentSettings.portName[0] = '\0';
    CurrentSettings.baudText[0] = '\0';
    repaint();
    EXPECT_TRUE(drawn(10, 50, ": "));
}

TEST_F(MainWindowTest, PressAndReleaseOverTheSameButtonSendsItsCommandOnce)
{
    profile.write("COM=COM1\r\nBAUD=9600\r\n");
    start();
    // The press and release points, and the captions expected to open; an empty list means that no
    // command may run.
    struct ClickCase {
        int downX, downY, upX, upY;
        std::vector<std::string> opened;
    };
    const ClickCase cases[] = {
        {50, 50, 60, 90, {"Konfiguration "}},
        {100, 10, 199, 99, {"Parameter"}}, // x = buttonSize is the first column of button 2
        {150, 50, 50, 50, {}},             // pressed on 2, released on 1
        {50, 100, 50, 50, {}},             // below the row
        {305, 10, 305, 10, {}},            // right of button 3
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.downX) + "," + std::to_string(c.downY));
        dialogs.clear();
        mouse(WM_LBUTTONDOWN, c.downX, c.downY);
        mouse(WM_LBUTTONUP, c.upX, c.upY);
        // The whole list is compared, so a second dialog fails the case just as a missing one
        // does.
        EXPECT_EQ(dialogs, c.opened);
        // The button must be let go after every case, also when the release came somewhere else,
        // and the pictures below must be the unpressed ones again.
        EXPECT_EQ(pressedButton, 0);
        expectBitmapAt("config", 0, 0);
        expectBitmapAt("params", 100, 0);
    }
}

TEST_F(MainWindowTest, ADoubleClickRunsTheCommandOnce)
{
    profile.write("COM=COM1\r\nBAUD=9600\r\n");
    start();
    // The second press of a double click arrives as WM_LBUTTONDBLCLK, which holds nothing.
    mouse(WM_LBUTTONDOWN, 150, 50);
    mouse(WM_LBUTTONUP, 150, 50);
    mouse(WM_LBUTTONDBLCLK, 150, 50);
    EXPECT_EQ(pressedButton, 0);
    // This release finds no held button, so the list below still has only the dialog of the first
    // click.
    mouse(WM_LBUTTONUP, 150, 50);
    EXPECT_EQ(dialogs, std::vector<std::string>{"Parameter"});
}

TEST_F(MainWindowTest, LosingTheFocusReleasesTheButton)
{
    profile.write("COM=COM1\r\nBAUD=9600\r\n");
    start();
    mouse(WM_LBUTTONDOWN, 50, 50);
    expectBitmapAt("config1", 0, 0);
    SendMessage(mainWindow, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(pressedButton, 0);
    expectBitmapAt("config", 0, 0);
    // Released over the button that was pressed: had the lost focus not cleared pressedButton,
    // this would open the interface dialog.
    mouse(WM_LBUTTONUP, 50, 50);
    EXPECT_TRUE(dialogs.empty()) << "its release sends nothing";
}

TEST_F(MainWindowTest, FrameKeepsItsSizeAndTheClientHoldsTheDrawing)
{
    // Of the four SIZE values only the position takes effect: the window opens at 20,30, while 800
    // by 600 gives way to the fixed client area of 300 by 130.
    profile.write("COM=COM1\r\nBAUD=9600\r\nSIZE=20 30 800 600\r\n");
    start();
    RECT inside;
    GetClientRect(mainWindow, &inside);
    EXPECT_EQ(inside.right - inside.left, 300);
    EXPECT_EQ(inside.bottom - inside.top, 130);
    RECT before, after;
    GetWindowRect(mainWindow, &before);
    EXPECT_EQ(before.left, 20);
    EXPECT_EQ(before.top, 30);
    MoveWindow(mainWindow, 20, 30, 700, 500, TRUE);
    GetWindowRect(mainWindow, &after);
    // Compared with the size before and not with numbers, since the outer size includes the frame
    // and the caption.
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

TEST_F(MainWindowTest, CheckMarksFollowTheStyle)
{
    // Neither 0 nor 1, to show how the menu and the drawing each treat a style they do not know.
    profile.write("COM=COM1\r\nBAUD=9600\r\nDISPSTYLE=7\r\n");
    start();
    HMENU menu = GetMenu(mainWindow);
    ASSERT_NE(menu, nullptr);
    // CheckMenuItem answers with the state before; setting it again shows it.
    auto checked = [menu](UINT id) {
        // Reading is done by checking the item, so one that was unchecked has to be put back, or
        // the next question about it would get the wrong answer. An answer that is neither state
        // counts as not checked.
        int before = CheckMenuItem(menu, id, MF_CHECKED);
        if (before == static_cast<int>(MF_UNCHECKED))
            CheckMenuItem(menu, id, MF_UNCHECKED);
        return before == static_cast<int>(MF_CHECKED);
    };
    EXPECT_TRUE(checked(IDM_BIG_BUTTONS)) << "any style but 1 checks the large buttons";
    EXPECT_FALSE(checked(IDM_SMALL_BUTTONS));
    repaint();
    // The empty number at (120,70) belongs to the small bar: for style 7 the menu marks the large
    // buttons but the drawing takes the small layout.
    EXPECT_TRUE(drawn(120, 70, "")) << "while drawing the small bar";

    SendMessage(mainWindow, WM_COMMAND, IDM_SMALL_BUTTONS, 0);
    EXPECT_EQ(CurrentSettings.displayStyle, 1);
    EXPECT_FALSE(checked(IDM_BIG_BUTTONS));
    EXPECT_TRUE(checked(IDM_SMALL_BUTTONS));
    SendMessage(mainWindow, WM_COMMAND, IDM_BIG_BUTTONS, 0);
    EXPECT_TRUE(checked(IDM_BIG_BUTTONS));
    EXPECT_FALSE(checked(IDM_SMALL_BUTTONS));
    // No repaint() comes before this, so the command itself has to bring the large picture back.
    expectBitmapAt("config", 0, 0);
}

TEST_F(MainWindowTest, PortCheckAsksForTheInterfaceOnceWhenSomethingIsMissing)
{
    struct PortCase {
        const char* section;
        // How many dialogs the start may open; the hook cancels each one, and a cancelled question
        // must not be asked again.
        std::size_t asked;
    };
    const PortCase cases[] = {
        {"COM=COM1\r\nBAUD=9600\r\n", 0},
        {"BAUD=9600\r\n", 1},
        {"COM=COM1\r\n", 1},
        {"", 1},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.section);
        dialogs.clear();
        profile.write(c.section);
        start();
        // Waits longer than start() does, so that a second question would have time to appear and
        // be counted.
        PlatformProcessEvents(100);
        EXPECT_EQ(dialogs.size(), c.asked);
        // Each case starts its own window, so the old one has to go before the next start().
        destroyMainWindow(mainWindow);
    }
}

TEST_F(MainWindowTest, StartWithoutTheSectionPlacesTheWindowAtTenTen)
{
    // Empties the file directly instead of through profile.write, so that not even the section's
    // heading is left.
    std::ofstream(profile.path, std::ios::trunc) << "";
    start();
    RECT window;
    GetWindowRect(mainWindow, &window);
    EXPECT_EQ(window.left, 10);
    EXPECT_EQ(window.top, 10);
    EXPECT_TRUE(IsWindowVisible(mainWindow));
    EXPECT_FALSE(IsIconic(mainWindow));
}

TEST_F(MainWindowTest, ExitWhileMinimisedSavesStyleTwoAndStartsNormally)
{
    // STYLE begins at 3, so the 2 found after the exit must have been written by it.
    profile.write("COM=COM1\r\nBAUD=9600\r\nSTYLE=3\r\n");
    start();
    ShowWindow(mainWindow, SW_MINIMIZE);
    SendMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_FALSE(IsWindow(mainWindow));
    // Takes the quit message out of the queue before the second start() in this test processes
    // events.
    drainQuit();
    EXPECT_EQ(profileValue("STYLE"), "2");
    EXPECT_NE(profileValue("SIZE"), "<missing>");
    // This start reads the profile just saved with STYLE=2, and still the window must come up
    // neither minimised nor maximised.
    start();
    EXPECT_FALSE(IsIconic(mainWindow)) << "STYLE is not applied at start";
    EXPECT_FALSE(IsZoomed(mainWindow));
}

TEST_F(MainWindowTest, CloseAndSessionEndSaveTheSettings)
{
    // Pairs of message and wParam: closing from the system menu, and the question whether the
    // session may end.
    const UINT endings[][2] = {{WM_SYSCOMMAND, SC_CLOSE}, {WM_QUERYENDSESSION, 0}};
    for (auto [message, wParam] : endings) {
        profile.write("COM=COM1\r\nBAUD=9600\r\nS27=3\r\n");
        start();
        // Changed only in memory after the start, so finding it in the file proves that the ending
        // saved the record.
        copyField(CurrentSettings.dialNumber, "089 777");
        LRESULT result = SendMessage(mainWindow, message, wParam, 0);
        if (message == WM_QUERYENDSESSION) {
            EXPECT_NE(result, 0) << "the session may end";
        }
        EXPECT_FALSE(IsWindow(mainWindow));
        drainQuit();
        EXPECT_EQ(profileValue("ISDN_NR"), "089 777");
        // S27 comes back as it was read; STYLE is 5 for a window that is not minimised, and
        // DISPSTYLE, absent from the profile, is saved as its default 0.
        EXPECT_EQ(profileValue("S27"), "3");
        EXPECT_EQ(profileValue("STYLE"), "5");
        EXPECT_EQ(profileValue("DISPSTYLE"), "0");
    }
}

} // namespace

// "Durchführen" keeps the items of the program's first version, in their order, and below
// them and one separator the check of the EIB side's adapter and, last, the protocol.
TEST_F(MainWindowTest, RunMenuEndsWithTheCheckAndTheProtocolBelowASeparator)
{
    const MenuTemplate* menu = PlatformFindMenu("MyMenu");
    ASSERT_NE(menu, nullptr);
    const MenuItemTemplate& run = menu->items[0];
    ASSERT_NE(run.items, nullptr);
    // The word after \xFC is split into two literals because a hex escape takes every hex digit
    // that follows; unsplit, the "fe" would become part of the character.
    const struct {
        const char* text; // nullptr: a separator
        UINT id;
    } expected[] = {
        {"&Konfiguration", IDM_CONFIG},
        {"&Parameter", IDM_PARAMS},
        {"Konfiguration zum TA Trivo21 an der PC-Seite &Senden, Verbindungsaufbau", IDM_SEND_PC},
        {"TA Trivo21 f. Betrieb an der &EIB-Seite konfigurieren", IDM_SEND_EIB},
        {nullptr, 0},
        {"&Beenden", IDM_EXIT},
        {nullptr, 0},
        {"&Trivo21 pr\xFC"
         "fen (EIB-Seite)",
         IDM_CHECK_EIB},
        {"Pr&otokoll...", IDM_PROTOCOL},
    };
    // Stops the test on a different count, since the loop below indexes the menu's items by the
    // length of this table.
    ASSERT_EQ(run.itemCount, static_cast<int>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const MenuItemTemplate& item = run.items[i];
        if (expected[i].text == nullptr) {
            EXPECT_EQ(item.text, nullptr) << "item " << i << " is a separator";
            continue;
        }
        ASSERT_NE(item.text, nullptr) << "item " << i;
        EXPECT_STREQ(item.text, expected[i].text);
        EXPECT_EQ(item.id, expected[i].id) << item.text;
    }
    // The menu as the window loads it finds the protocol's item by its id.
    HMENU loaded = LoadMenu(PlatformInstance(), "MyMenu");
    char label[80];
    // The length returned is 0 when no item has the id, and label would then hold nothing to
    // compare.
    ASSERT_GT(GetMenuString(loaded, IDM_PROTOCOL, label, sizeof label, MF_BYCOMMAND), 0);
    EXPECT_STREQ(label, "Pr&otokoll...");
}

// The check's item runs the check in the exchange dialog: the record says so, and the adapter
// was asked, not written to.
TEST_F(MainWindowTest, CheckItemRunsTheCheck)
{
    // CURRPAR names the entry Halle, whose own line follows, so the check has a complete set of
    // parameters to work with.
    profile.write("COM=COM1\r\nBAUD=9600\r\nLOCAL_MSN=12\r\nCURRPAR=Halle\r\n"
                  "Halle=X3 2 N012 M345 T20\r\n");
    MemoryCommDevice device;
    PlatformAttachMemoryComm("COM1", &device);
    start();
    // Escape ends the dialog once the reset has gone out (or after a deadline).
    QTimer poll;
    QElapsedTimer clock;
    HWND opened = nullptr;
    // Replaces the fixture's hook, which would cancel the dialog at once, before anything was
    // sent. This one notes the handle and starts the timer that ends the dialog later.
    PlatformSetDialogHook([&](HWND dialog) {
        opened = dialog;
        clock.start();
        poll.start(5);
    });
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Ten bytes are exactly "AT\nATE0Q0\n", 3 for the first line and 7 for the second. After
        // 20 seconds the dialog is closed anyway, so a check that sends nothing fails the test
        // instead of hanging it.
        if (device.received.size() >= 10 || clock.elapsed() > 20000) {
            poll.stop();
            PostMessage(opened, WM_COMMAND, IDCANCEL, 0);
        }
    });
    // Returns only when the dialog has closed; until then the timer fires from the dialog's
    // message loop.
    SendMessage(mainWindow, WM_COMMAND, IDM_CHECK_EIB, 0);
    // Detached before the first ASSERT can leave the test, as the port must not keep a pointer to
    // the local device.
    PlatformAttachMemoryComm("COM1", nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(CurrentOutcome.action, CheckAction);
    EXPECT_EQ(CurrentOutcome.side, EibSide);
    EXPECT_EQ(CurrentOutcome.kind, Cancelled);
    // Searching backwards from position 0 can match only at the start, so these two lines have to
    // be the first that went out.
    EXPECT_EQ(device.received.rfind("AT\nATE0Q0\n", 0), 0u) << visible(device.received);
    EXPECT_EQ(device.received.find("&F"), std::string::npos);
}
