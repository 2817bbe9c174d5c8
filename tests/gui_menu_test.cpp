// SPDX-License-Identifier: MIT
// Menus and the frame of a class window: the bar from its template, choosing items by mouse
// and keyboard, check marks, the client area below the bar, and a frame of fixed size.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/windows.h"

namespace
{

// Runs a class window with a menu through the Win32-style calls and compares both sides of it: the
// messages its procedure receives and the Qt widgets that stand behind the handle. The item tables
// describe the menu, and the fixture loads it by name and hangs it on a fresh window. Menu choices
// are posted, so a test must let the queue run before it reads the recorded commands. The
// procedure and the tests share two globals, the message list and the switch for a fixed size,
// which are reset before each test. A test creates the window first, then attaches the menu, and
// shows the window before it sends keys.
constexpr UINT New = 101, Quit = 109, Small = 201, Large = 202, About = 301;

// Each entry holds text, command id, sub-items and their count. The texts are Latin-1 bytes, so
// 0xDF has to come out as ß in the Qt action.
const MenuItemTemplate sizeItems[] = {
    {"&Klein", Small, nullptr, 0},
    {"&Gro\xDF", Large, nullptr, 0},
};

// An entry without text is the separator, and one with sub-items has id 0 because it opens a
// pop-up instead of sending a command. The literal is split after \xDF because a hex escape
// swallows every hex digit that follows, and "e" is one.
const MenuItemTemplate fileItems[] = {
    {"&Neu", New, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {"&Gr\xF6\xDF"
     "e",
     0, sizeItems, 2},
    {"&Beenden", Quit, nullptr, 0},
};

// Split for the same reason as above: the "b" of "ber" would be read as part of the hex escape.
const MenuItemTemplate helpItems[] = {
    {"&\xDC"
     "ber",
     About, nullptr, 0},
};

// The counts are written by hand and must grow with the tables: 4 covers the separator too.
const MenuItemTemplate barItems[] = {
    {"&Datei", 0, fileItems, 4},
    {"&Hilfe", 0, helpItems, 1},
};

// Stored in capitals while the fixture asks for "GuiMenu", so the tests also rely on a lookup that
// ignores case.
const MenuTemplate testMenu = {"GUIMENU", barItems, 2};

// A namespace-scope object brings the registration along, so no test has to do it. The template is
// passed by address and has static storage.
const PlatformResources resources([] { PlatformRegisterMenu(&testMenu); });

// A copy of the plain arguments. Where lParam was a pointer, as for WM_GETMINMAXINFO, it must not
// be followed after the call has returned.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Also collects what arrives during creation and showing, so tests clear it just before the step
// they want to observe.
std::vector<Seen> seen;
// Must be set before CreateWindow, because the size limits are already asked for while the window
// is being created.
bool fixedSize = false;

// The program's answer: a frame that holds a client of exactly 300 x 130 below one menu line.
void fixTrackingSize(MINMAXINFO* limits)
{
    // The one frame metric serves for the sides as well as for top and bottom, and the fixed-frame
    // test reckons its width the same way.
    int frame = GetSystemMetrics(SM_CYFRAME);
    limits->ptMinTrackSize.x = 300 + 2 * frame;
    // The limits are outer sizes. With a frame of 4 and a caption and menu line of 20 each, a
    // client height of 130 needs 130 + 20 + 20 + 8 = 178.
    limits->ptMinTrackSize.y =
        130 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + 2 * frame;
    // A maximum equal to the minimum leaves exactly one permitted size.
    limits->ptMaxTrackSize = limits->ptMinTrackSize;
}

LRESULT CALLBACK menuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before anything is handled, so the messages answered below are in the list too.
    seen.push_back({message, wParam, lParam});
    // Answered without DefWindowProc, so the limits written here are the procedure's last word.
    // With the switch off, the default limits apply.
    if (message == WM_GETMINMAXINFO && fixedSize) {
        fixTrackingSize(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    }
    if (message == WM_PAINT) {
        // Black all over, so that the surface shows where the client lies.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // Larger than any client area in these tests, so the fill reaches the far corner whatever
        // the window's size.
        RECT all{0, 0, 1000, 1000};
        FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class guiMenu : public testing::Test
{
  protected:
    // Once for the whole suite, since a class name can be registered only once.
    static void SetUpTestSuite()
    {
        WNDCLASS windowClass{};
        // CS_DBLCLKS matters to the client area test: with it the second press of a double click
        // arrives as WM_LBUTTONDBLCLK.
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC;
        windowClass.lpfnWndProc = menuWindowProc;
        windowClass.hInstance = PlatformInstance();
        // White, in contrast to the black of WM_PAINT, so a spot that was erased but not painted
        // shows up in the pixel checks.
        windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
        windowClass.lpszClassName = "GuiMenuWindow";
        RegisterClass(&windowClass);
    }

    void SetUp() override
    {
        seen.clear();
        fixedSize = false;
    }

    void TearDown() override
    {
        // The template test destroys its window itself, so the handle may already be dead here.
        if (IsWindow(window))
            DestroyWindow(window);
        // Lets leftover messages and events run out now, so they do not turn up in the next test's
        // list.
        PlatformProcessEvents(0);
    }

    // The size is the outer one. With fixed set, the limits override it.
    void create(bool fixed, int width = 400, int height = 300)
    {
        fixedSize = fixed;
        window = CreateWindow("GuiMenuWindow", "Men\xFC", WS_OVERLAPPEDWINDOW, 30, 40, width,
                              height, nullptr, nullptr, PlatformInstance(), nullptr);
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
        ASSERT_NE(window, nullptr);
    }

    // Needs a window from create(). The bar exists only after SetMenu, so bar() gives null before
    // this.
    void attachMenu()
    {
        menu = LoadMenu(PlatformInstance(), "GuiMenu");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(SetMenu(window, menu));
    }

    // The keyboard tests need this wait: keys and pop-ups depend on the window really being
    // active, not just shown.
    void showActive()
    {
        ShowWindow(window, SW_SHOWNORMAL);
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    }

    // The handle stands for the client widget; the frame is the top-level widget around it, and
    // the bar is found below the frame. These three hold only while the window lives, because a
    // dead handle has no widget.
    QWidget* client() const { return PlatformWidget(window); }
    QWidget* frame() const { return client()->window(); }
    QMenuBar* bar() const { return frame()->findChild<QMenuBar*>(); }

    // Filters the shared list afresh at each call, so an earlier result does not follow later
    // messages.
    std::vector<Seen> commands() const
    {
        std::vector<Seen> found;
        for (const Seen& s : seen) {
            if (s.message == WM_COMMAND)
                found.push_back(s);
        }
        return found;
    }

    HWND window = nullptr;
    // Not released in TearDown: a menu attached to a window ends together with it.
    HMENU menu = nullptr;
};

// Writes a separator as "-", so one list comparison checks texts, order and separators together.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList list;
    for (QAction* action : actions)
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

TEST_F(guiMenu, TemplateBecomesTheBarWithItsPopups)
{
    // An unknown name and a null name both give a null menu.
    EXPECT_EQ(LoadMenu(PlatformInstance(), "KeinMenu"), nullptr);
    EXPECT_EQ(LoadMenu(PlatformInstance(), nullptr), nullptr);
    create(false);
    EXPECT_EQ(GetMenu(window), nullptr);
    attachMenu();
    EXPECT_EQ(GetMenu(window), menu);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(texts(bar()->actions()), (QStringList{"&Datei", "&Hilfe"}));
    QMenu* file = bar()->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(texts(file->actions()),
              (QStringList{"&Neu", "-", QString::fromUtf8("&Größe"), "&Beenden"}));
    // Index 2, because the separator takes up index 1 in the Qt menu as well.
    QMenu* sizes = file->actions()[2]->menu();
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(texts(sizes->actions()), (QStringList{"&Klein", QString::fromUtf8("&Groß")}));
    EXPECT_EQ(texts(bar()->actions()[1]->menu()->actions()),
              QStringList{QString::fromUtf8("&Über")});

    EXPECT_FALSE(SetMenu(nullptr, menu));
    // Destroying the window also ends its menu. Both old handles are then used on purpose: GetMenu
    // has to answer null and CheckMenuItem -1.
    HWND gone = window;
    DestroyWindow(gone);
    EXPECT_EQ(GetMenu(gone), nullptr);
    EXPECT_EQ(CheckMenuItem(menu, New, MF_CHECKED), -1) << "the menu went with its window";
}

TEST_F(guiMenu, ChoosingAnItemPostsItsCommandOnce)
{
    create(false);
    attachMenu();
    showActive();
    struct Case {
        Qt::Key opener;      // with Alt
        const char* letters; // typed into the open pop-ups
        UINT command;
    };
    // In "gg" the first letter opens the size sub-menu from the file menu and the second picks its
    // second item, so 202 is expected. The last case types ü and expects 301.
    const Case cases[] = {
        {Qt::Key_D, "n", New},
        {Qt::Key_D, "gg", Large},
        {Qt::Key_H, "\xFC", About},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        // Cleared in every round, so the count of one command below belongs to this case alone.
        seen.clear();
        // The offscreen platform hands the activation to a pop-up and leaves it there.
        frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == frame(); }));
        // Pressed in the window, released in the pop-up that has the keyboard by then.
        Qt::KeyboardModifiers alt = Qt::AltModifier;
        QTest::keyPress(client(), c.opener, alt);
        QWidget* opened = QApplication::activePopupWidget();
        QTest::keyRelease(opened ? opened : client(), c.opener, alt);
        // The pop-up is looked up again for each letter, because opening a sub-menu puts another
        // one in front.
        for (const char* letter = c.letters; *letter; ++letter) {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr) << "before letter " << (letter - c.letters);
            // Qt's key codes of Latin-1 letters are their capitals' code points.
            QChar typed = QChar::fromLatin1(*letter);
            // Key and text are given separately so that umlauts work: for 0xFC the capital is
            // 0xDC, which is the key code, while the text stays ü. The wait that follows ends once
            // another pop-up, or none, is active; its result is dropped because the next ASSERT or
            // the check after the loop notices a failure.
            QTest::sendKeyEvent(QTest::Click, popup,
                                static_cast<Qt::Key>(typed.toUpper().unicode()), QString(typed),
                                Qt::NoModifier);
            // A pop-up opens its sub-menu from Qt's event loop.
            (void)QTest::qWaitFor([popup] { return QApplication::activePopupWidget() != popup; },
                                  1000);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
        EXPECT_TRUE(commands().empty()) << "posted, not sent from inside the menu";
        // The posted command reaches the window procedure only now.
        PlatformProcessEvents(0);
        ASSERT_EQ(commands().size(), 1u);
        EXPECT_EQ(commands()[0].wParam, c.command);
        EXPECT_EQ(commands()[0].lParam, 0);
    }

    seen.clear();
    // Triggering the Qt action directly has to end in the same single WM_COMMAND as a choice by
    // key.
    bar()->actions()[1]->menu()->actions()[0]->trigger();
    PlatformProcessEvents(0);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].wParam, About);

    seen.clear();
    EnableWindow(window, FALSE);
    QTest::keyClick(client(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a disabled window's menu is shut";
    EnableWindow(window, TRUE);
}

TEST_F(guiMenu, F10OrAltAloneSelectsTheBarAndEscapeLeavesIt)
{
    create(false);
    attachMenu();
    showActive();
    auto f10 = [this] { QTest::keyClick(client(), Qt::Key_F10); };
    auto altAlone = [this] {
        QTest::keyPress(client(), Qt::Key_Alt, Qt::AltModifier);
        // The focus widget is asked for after the press, so the release goes to whichever widget
        // holds the keys by then.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    };
    struct Case {
        const char* what;
        std::function<void()> select;
        std::vector<Qt::Key> keys; // on the selected bar
        const char* letters;       // typed into the menu they opened
        UINT command;
    };
    // Right moves from the first title to the second and Down opens it, so ü gives 301. Left from
    // the first title wraps round to the last, which is the same menu.
    const Case cases[] = {
        {"F10, Enter", f10, {Qt::Key_Return}, "n", New},
        {"Alt, Down", altAlone, {Qt::Key_Down}, "b", Quit},
        {"F10, Right, Down", f10, {Qt::Key_Right, Qt::Key_Down}, "\xFC", About},
        {"Alt, Left round to the last title, Enter",
         altAlone,
         {Qt::Key_Left, Qt::Key_Return},
         "\xFC",
         About},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == frame(); }));
        // Gives the Escape check a known starting point, as it expects the focus back on the
        // client.
        client()->setFocus();

        // Selected, not opened; Escape gives the keys back to the window.
        c.select();

        EXPECT_EQ(bar()->activeAction(), bar()->actions()[0]) << "the first title highlighted";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu open";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(bar()->activeAction(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), client()) << "the keys go to the window again";

        // The second round selects the bar again, this time to open a menu.
        c.select();
        for (Qt::Key key : c.keys) {
            // Checked before each key, so only the last key of a case may open the menu; the ones
            // before it just move the selection.
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr) << "the highlighted menu opened";
        QChar typed = QChar::fromLatin1(*c.letters);
        QTest::sendKeyEvent(QTest::Click, popup, static_cast<Qt::Key>(typed.toUpper().unicode()),
                            QString(typed), Qt::NoModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
        PlatformProcessEvents(0);
        // The list was not cleared between the two rounds, so a count of one also shows that
        // Escape posted nothing.
        ASSERT_EQ(commands().size(), 1u);
        EXPECT_EQ(commands()[0].wParam, c.command);
    }
}

// The pixels of a title of the bar as the screen shows it, in device pixels.
QImage shownTitle(QMenuBar* bar, int index)
{
    // A fixed format makes images comparable with == and gives the pixel test plain RGB values.
    const QImage shown = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect title = bar->actionGeometry(bar->actions()[index]);
    // The title's geometry is in logical units, but the grabbed image is in device pixels. At a
    // scale of 2, a title of 50 x 20 at (10, 0) is cut out as 100 x 40 at (20, 0).
    const qreal scale = shown.devicePixelRatio();
    return shown.copy(QRect((QPointF(title.topLeft()) * scale).toPoint(),
                            (QSizeF(title.size()) * scale).toSize()));
}

// How much of the picture is the selection's dark blue.
double selectedShare(const QImage& title)
{
    int selected = 0;
    // Each comparison adds 0 or 1; the mask removes the alpha byte first.
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            selected += (title.pixel(x, y) & 0xFFFFFF) == 0x000080;
    // A null image counts as not selected, which also avoids dividing by zero.
    return title.isNull() ? 0 : double(selected) / (title.width() * title.height());
}

// F10 and Alt alone draw the first title selected, as a click on it does; Escape, or Alt once
// more, take the selection away again. The same at 200 % (menu_bar_selection_at_200).
TEST_F(guiMenu, TheBarSelectedFromTheKeyboardShowsItsFirstTitleSelected)
{
    create(false);
    attachMenu();
    showActive();
    // The reference for the unselected look; each case below has to return to exactly this
    // picture.
    const QImage plain = shownTitle(bar(), 0);
    EXPECT_LT(selectedShare(plain), 0.01);

    // The look of a title under a click: its menu open.
    QTest::mouseClick(bar(), Qt::LeftButton, Qt::NoModifier,
                      bar()->actionGeometry(bar()->actions()[0]).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    const QImage clicked = shownTitle(bar(), 0);
    EXPECT_GT(selectedShare(clicked), 0.5);
    // The first Escape closes the pop-up, the second takes the selection off the bar. The wait
    // makes sure both are gone before the cases start.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return QApplication::activePopupWidget() == nullptr && bar()->activeAction() == nullptr;
    }));

    auto alt = [] {
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    };
    auto escape = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    struct Case {
        const char* what;
        std::function<void()> select, leave;
    };
    const Case cases[] = {
        {"F10, Escape", [this] { QTest::keyClick(client(), Qt::Key_F10); }, escape},
        {"Alt, Escape", alt, escape},
        {"Alt, Alt", alt, alt},
        {"F10, Alt", [this] { QTest::keyClick(client(), Qt::Key_F10); }, alt},
    };
    // Without the variable the pictures go below the current directory.
    const char* build = std::getenv("REVUVODI_BUILD_DIR");
    const std::string shots = std::string(build ? build : ".") + "/screenshots/";
    QDir().mkpath(QString::fromStdString(shots));
    // Goes into the file name as a percentage, 2.0 becoming 200, so runs at different scales do
    // not overwrite each other. The cases of one run share a name, and the last one stays.
    const qreal scale = frame()->devicePixelRatioF();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client()->setFocus();
        c.select();
        // An ASSERT, because the picture comparison and the leaving step mean nothing without a
        // selected title.
        ASSERT_EQ(bar()->activeAction(), bar()->actions()[0]);
        const QImage selected = shownTitle(bar(), 0);
        EXPECT_EQ(selected, clicked) << "drawn as a click draws it";
        EXPECT_LT(selectedShare(shownTitle(bar(), 1)), 0.01) << "the second title stays plain";
        frame()->grab().save(QString::fromStdString(
            shots + "menu-selected-" + std::to_string(static_cast<int>(scale * 100)) + ".png"));
        c.leave();
        EXPECT_EQ(bar()->activeAction(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(shownTitle(bar(), 0), plain) << "plain again";
    }
}

TEST_F(guiMenu, CheckMarksChangeOnlyThroughCheckMenuItem)
{
    create(false);
    attachMenu();
    // From the bar into the first menu, its third entry, and there the second item: the one with
    // id 202.
    QAction* large = bar()->actions()[0]->menu()->actions()[2]->menu()->actions()[1];
    struct Step {
        UINT id;
        UINT flags;
        // CheckMenuItem returns the state before the call, or -1 if no item has the id.
        int previous;
        bool shown; // the check mark of "Gross" afterwards
    };
    // The steps build on one another, so their order matters. Checking the small size leaves the
    // large one checked, since the items are not a radio group. Id 0 has to fail even though the
    // separator and the pop-up entries carry it.
    const Step steps[] = {
        {Large, MF_CHECKED, static_cast<int>(MF_UNCHECKED), true},
        {Large, MF_CHECKED | MF_BYCOMMAND, static_cast<int>(MF_CHECKED), true},
        {Small, MF_CHECKED, static_cast<int>(MF_UNCHECKED), true},
        {Large, MF_UNCHECKED, static_cast<int>(MF_CHECKED), false},
        {Large, MF_UNCHECKED, static_cast<int>(MF_UNCHECKED), false},
        {4711, MF_CHECKED, -1, false},
        {0, MF_CHECKED, -1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.id) + " " + std::to_string(step.flags));
        EXPECT_EQ(CheckMenuItem(menu, step.id, step.flags), step.previous);
        EXPECT_EQ(large->isChecked(), step.shown);
    }
    EXPECT_EQ(CheckMenuItem(nullptr, Large, MF_CHECKED), -1);

    // Qt would toggle a checkable item when it is chosen; the mark stays what it was.
    CheckMenuItem(menu, Large, MF_CHECKED);
    large->trigger();
    EXPECT_TRUE(large->isChecked());
    EXPECT_EQ(CheckMenuItem(menu, Large, MF_CHECKED), static_cast<int>(MF_CHECKED));
}

TEST_F(guiMenu, ClientAreaLiesBelowTheBar)
{
    // Measured without a menu, so that the loss of one menu line can be seen as a difference.
    create(false);
    RECT before;
    GetClientRect(window, &before);
    RECT outer;
    GetWindowRect(window, &outer);
    attachMenu();
    showActive();
    PlatformProcessEvents(0);
    int menuHeight = GetSystemMetrics(SM_CYMENU);
    EXPECT_EQ(bar()->height(), menuHeight);
    EXPECT_EQ(bar()->geometry().top(), 0);
    EXPECT_EQ(client()->geometry().top(), menuHeight);
    RECT after;
    GetClientRect(window, &after);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom - menuHeight) << "the client gives up the menu line";
    RECT outerAfter;
    GetWindowRect(window, &outerAfter);
    EXPECT_EQ(outerAfter.bottom - outerAfter.top, outer.bottom - outer.top);
    // The first and the last client pixel are both black, so the surface begins below the bar and
    // fills the client completely.
    EXPECT_EQ(PlatformSurfacePixel(window, 0, 0), 0x000000u) << "painted from the client's top";
    EXPECT_EQ(PlatformSurfacePixel(window, after.right - 1, after.bottom - 1), 0x000000u);

    // Clicks in the frame's window, as the window system delivers them.
    seen.clear();
    // Events for the native window count from the frame's top, so y is the menu height plus 5; the
    // procedure has to receive 5.
    QWindow* native = frame()->windowHandle();
    ASSERT_NE(native, nullptr);
    QTest::mouseClick(native, Qt::LeftButton, Qt::NoModifier, QPoint(7, menuHeight + 5));
    QTest::mouseDClick(native, Qt::LeftButton, Qt::NoModifier, QPoint(7, menuHeight + 5));
    PlatformProcessEvents(0);
    std::vector<Seen> buttons;
    for (const Seen& s : seen) {
        // The range works because the codes for press, release and double click of the left button
        // follow one another.
        if (s.message >= WM_LBUTTONDOWN && s.message <= WM_LBUTTONDBLCLK)
            buttons.push_back(s);
    }
    std::vector<UINT> kinds;
    for (const Seen& s : buttons)
        kinds.push_back(s.message);
    // The double click's first press comes 500 ms after the click: a press of its own.
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                        WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    for (const Seen& s : buttons)
        EXPECT_EQ(s.lParam, MAKELPARAM(7, 5));

    // Taking the menu away gives its line back to the client.
    SetMenu(window, nullptr);
    EXPECT_EQ(GetMenu(window), nullptr);
    RECT without;
    GetClientRect(window, &without);
    EXPECT_EQ(without.bottom, before.bottom);
}

TEST_F(guiMenu, FixedFrameHoldsExactlyTheClientTheProgramReckonedWith)
{
    // Asks for 580 x 370 on purpose: the limits have to win over the requested size.
    create(true, 580, 370);
    attachMenu();
    ShowWindow(window, SW_SHOW);
    PlatformProcessEvents(0);
    const int width = 300 + 2 * GetSystemMetrics(SM_CYFRAME);
    const int height = 130 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) +
                       2 * GetSystemMetrics(SM_CYFRAME);
    // Takes only the position, because the size has to be the same after each attempt to change
    // it.
    auto expectSizes = [&](int left, int top) {
        RECT inside;
        GetClientRect(window, &inside);
        EXPECT_EQ(inside.right, 300);
        EXPECT_EQ(inside.bottom, 130);
        RECT outer;
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, left);
        EXPECT_EQ(outer.top, top);
        EXPECT_EQ(outer.right - outer.left, width);
        EXPECT_EQ(outer.bottom - outer.top, height);
        EXPECT_EQ(client()->size(), QSize(300, 130));
    };
    expectSizes(30, 40);

    // Resizes the Qt widget directly, past MoveWindow, so the limits have to hold on the widget
    // itself.
    frame()->resize(800, 600); // as a drag on the frame would
    PlatformProcessEvents(0);
    expectSizes(30, 40);
    // The call succeeds and moves the window, but the 700 x 500 it asks for is not taken over.
    EXPECT_TRUE(MoveWindow(window, 50, 60, 700, 500, TRUE));
    PlatformProcessEvents(0);
    expectSizes(50, 60);
    EXPECT_EQ(frame()->minimumSize(), frame()->maximumSize());

    const std::string path =
        std::string(std::getenv("REVUVODI_BUILD_DIR")) + "/screenshots/class-window-menu.png";
    EXPECT_TRUE(PlatformSaveScreenshot(window, path.c_str()));
}

TEST_F(guiMenu, ResizableFrameMapsOuterToClientSizes)
{
    create(false, 400, 300);
    // The client is the outer size less the frame on both sides, and in height also less the
    // caption and, if attached, the menu line.
    const int sides = 2 * GetSystemMetrics(SM_CXFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    struct Case {
        bool withMenu;
        int x, y, width, height;
    };
    // The case with the menu must come last, since the menu stays attached. In the first case the
    // outer rectangle ends at 10 + 320 = 330 and 20 + 240 = 260.
    for (Case c : {Case{false, 10, 20, 320, 240}, Case{true, 15, 25, 500, 260}}) {
        SCOPED_TRACE(c.width);
        if (c.withMenu)
            attachMenu();
        EXPECT_TRUE(MoveWindow(window, c.x, c.y, c.width, c.height, FALSE));
        RECT outer;
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, c.x);
        EXPECT_EQ(outer.top, c.y);
        EXPECT_EQ(outer.right, c.x + c.width);
        EXPECT_EQ(outer.bottom, c.y + c.height);
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, c.width - sides);
        EXPECT_EQ(client.bottom,
                  c.height - caption - (c.withMenu ? GetSystemMetrics(SM_CYMENU) : 0));
    }
}

} // namespace
