// SPDX-License-Identifier: MIT
// Dialogs from templates: construction in dialog units, the modal loop, keys and clicks, the
// controls' texts in Windows-1252, and the owner-drawn button's draw requests.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/testhooks.h"
#include "platform/window_internal.h"
#include "platform/windows.h"

namespace
{

constexpr DWORD visibleChild = WS_CHILD | WS_VISIBLE;
constexpr int NameLabel = 200, NameField = 101, LogField = 102, Gauge = 103, StartButton = 104,
              OffButton = 105, HiddenLabel = 201, BlackFrame = 202;

// The order matters: the first tab stop gets the focus, the tab stops form the tab chain in this
// order, and the static's mnemonic leads to the control right after it. Positions and sizes are in
// dialog units.
const DialogItemTemplate testItems[] = {
    {"STATIC", "&Name:", NameLabel, visibleChild | SS_LEFT, 4, 6, 40, 8},
    {"EDIT", "", NameField, visibleChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 48, 4, 100, 12},
    {"EDIT", "", LogField, visibleChild | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_READONLY, 4,
     20, 150, 30},
    {"BUTTON", "Push", Gauge, visibleChild | WS_TABSTOP | BS_OWNERDRAW, 4, 54, 100, 20},
    {"STATIC", "", BlackFrame, visibleChild | SS_BLACKFRAME, 110, 54, 40, 20},
    {"BUTTON", "&Start", StartButton, visibleChild | WS_TABSTOP | BS_PUSHBUTTON, 110, 100, 40, 14},
    {"BUTTON", "OK", IDOK, visibleChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 155, 100, 40, 14},
    {"STATIC", "versteckt", HiddenLabel, WS_CHILD | SS_CENTER, 4, 80, 60, 8},
    {"BUTTON", "Aus", OffButton, visibleChild | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 4, 100,
     40, 14},
};

// The title is split because f is a hexadecimal digit and would otherwise be read as part of the
// escape. The position 12, 16 counts from the client area of the owner.
const DialogTemplate testDialog = {
    "GuiTest",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    12,
    16,
    200,
    120,
    "Pr\xFC"
    "fung",
    8,
    "MS Sans Serif",
    testItems,
    sizeof testItems / sizeof testItems[0],
};

const DialogItemTemplate plainItems[] = {
    {"EDIT", "", NameField, visibleChild | WS_TABSTOP | WS_BORDER, 4, 4, 100, 12},
    {"BUTTON", "Los", StartButton, visibleChild | WS_TABSTOP | BS_PUSHBUTTON, 4, 20, 40, 14},
};

// No font of its own, no default button, not shown by CreateDialog.
const DialogTemplate plainDialog = {
    "GuiPlain", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,          0,
    120,        40,
    "Ohne",     0,
    nullptr,    plainItems,
    2,
};

constexpr int Group = 300, One = 301, Two = 302, Three = 303, Sound = 304, Fixed = 305;

// WS_GROUP opens a group: Eins and Zwei belong together, Drei begins a group of its own and Ton
// ends that one. The group box comes first so that it lies beneath the buttons placed over it.
const DialogItemTemplate choiceItems[] = {
    {"BUTTON", "&Gruppe", Group, visibleChild | BS_GROUPBOX, 2, 2, 100, 72},
    {"BUTTON", "Eins", One, visibleChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 6, 12, 60,
     10},
    {"BUTTON", "Zwei", Two, visibleChild | BS_AUTORADIOBUTTON, 6, 24, 60, 10},
    {"BUTTON", "Drei", Three, visibleChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 6, 36, 60,
     10},
    {"BUTTON", "Ton", Sound, visibleChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 6, 48, 60, 10},
    {"BUTTON", "Fest", Fixed, visibleChild | WS_TABSTOP | BS_CHECKBOX, 6, 60, 60, 10},
};

const DialogTemplate choiceDialog = {
    "GuiChoices",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    110,
    80,
    "Wahl",
    8,
    "Helv",
    choiceItems,
    sizeof choiceItems / sizeof choiceItems[0],
};

// An object at namespace scope is constructed before main runs. The templates are passed by
// address and have static storage, so the pointers stay good for every test.
const PlatformResources resources([] {
    PlatformRegisterDialog(&testDialog);
    PlatformRegisterDialog(&plainDialog);
    PlatformRegisterDialog(&choiceDialog);
});

// One message as the dialog procedure received it, with the dialog's visibility at that moment.
// lParam may be a pointer that is good only during the call, so it is not to be followed later.
struct Entry {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool visible;
};

// Holds both what the procedure has seen and how it is told to answer, since a dialog procedure
// has no argument through which a test could pass either.
struct DialogLog {
    std::vector<Entry> entries;
    // Copies of the draw requests, because the sender's structure is used only while the message
    // is handled. The hDC in a copy is good for comparing, not for drawing.
    std::vector<DRAWITEMSTRUCT> draws;
    BOOL initAnswer = TRUE;
    // A negative value means that the dialog is not ended there.
    int endInInit = -1;       // EndDialog inside WM_INITDIALOG with this result
    bool endOnCommand = true; // EndDialog with the command's id
    bool paintLeftHalf = false;

    int count(UINT message) const
    {
        int n = 0;
        for (const Entry& e : entries)
            n += e.message == message;
        return n;
    }
    // Returns null if the message never came. The pointer leads into the vector, so the next
    // recorded message may invalidate it.
    const Entry* first(UINT message) const
    {
        for (const Entry& e : entries) {
            if (e.message == message)
                return &e;
        }
        return nullptr;
    }
};

// Shared by the procedure and the tests; SetUp resets it, and tests that open several dialogs
// reset or clear it themselves.
DialogLog dialogLog;

BOOL CALLBACK recordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before anything else, so that the entry shows the state before the procedure itself
    // ends the dialog.
    dialogLog.entries.push_back({message, wParam, lParam, IsWindowVisible(dialog) != FALSE});
    switch (message) {
    case WM_INITDIALOG:
        if (dialogLog.endInInit >= 0)
            EndDialog(dialog, dialogLog.endInInit);
        // TRUE leaves the first focus to the dialog.
        return dialogLog.initAnswer;
    case WM_COMMAND:
        // Any notification ends the dialog here, an edit's change as well as a click, so a test
        // that types or sets texts needs endOnCommand off.
        if (dialogLog.endOnCommand)
            EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    // Lets a test end the dialog by posting a message, with the result in wParam.
    case WM_USER: EndDialog(dialog, static_cast<int>(wParam)); return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        dialogLog.draws.push_back(*item);
        if (dialogLog.paintLeftHalf) {
            RECT left = item->rcItem;
            // The item's rectangle starts at 0, so half of right is half of the width. The
            // unpainted half then shows what the surface held before.
            left.right /= 2;
            FillRect(item->hDC, &left, GetStockObject(BLACK_BRUSH));
        }
        return TRUE;
    }
    }
    // FALSE leaves the message to the dialog's default handling.
    return FALSE;
}

LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// Counts windows being shown, to prove a dialog never was.
class ShowCounter : public QObject
{
  public:
    int shows = 0;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Installed on the application, the filter sees the events of every object, so it picks
        // out top-level widgets. It returns false so that each event still reaches its target.
        if (event->type() == QEvent::Show && object->isWidgetType() &&
            static_cast<QWidget*>(object)->isWindow())
            ++shows;
        return false;
    }
};

QWidget* widgetOf(HWND dialog, int id)
{
    return PlatformWidget(GetDlgItem(dialog, id));
}

std::string itemText(HWND dialog, int id)
{
    // An unknown control gives an empty string, so the buffer is set in that case too. Texts of
    // more than 255 bytes come back cut.
    char buffer[256];
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

class guiDialog : public testing::Test
{
  protected:
    // The window class is registered once for all the tests; each test then makes its own owner
    // window from it.
    static void SetUpTestSuite()
    {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = ownerProc;
        windowClass.lpszClassName = "GuiDialogOwner";
        RegisterClass(&windowClass);
    }

    void SetUp() override
    {
        // Clears what the previous test recorded and puts its switches back to their defaults.
        dialogLog = DialogLog{};
        owner = CreateWindow("GuiDialogOwner", "Besitzer", WS_OVERLAPPEDWINDOW, 50, 60, 400, 300,
                             nullptr, nullptr, PlatformInstance(), nullptr);
        ASSERT_NE(owner, nullptr);
    }

    void TearDown() override
    {
        // Cleared first, since a hook may hold references to locals of the test body, which are
        // gone by now.
        PlatformSetDialogHook(nullptr);
        DestroyWindow(owner);
        // Widgets of destroyed windows are deleted when the event loop runs, so one round here
        // keeps them out of the next test.
        PlatformProcessEvents(0);
    }

    HWND openModeless(LPCSTR name = "GuiTest")
    {
        // A modeless dialog should stay open while the test works with it, so the procedure is
        // told not to end it on commands.
        dialogLog.endOnCommand = false;
        HWND dialog = CreateDialog(PlatformInstance(), name, owner, recordingDialogProc);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    HWND owner = nullptr;
};

TEST_F(guiDialog, CreateDialogBuildsTheTemplateInOrder)
{
    HWND dialog = openModeless("guitest");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialogLog.count(WM_INITDIALOG), 1);
    const Entry* init = dialogLog.first(WM_INITDIALOG);
    EXPECT_FALSE(init->visible) << "WM_INITDIALOG comes before the dialog is shown";
    // wParam names the control that is about to get the focus, which is the first tab stop and not
    // the static before it.
    EXPECT_EQ(init->wParam, reinterpret_cast<WPARAM>(GetDlgItem(dialog, NameField)));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetParent(dialog), owner);

    for (const DialogItemTemplate& item : testItems) {
        SCOPED_TRACE(item.id);
        HWND control = GetDlgItem(dialog, item.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetDlgCtrlID(control), item.id);
        EXPECT_EQ(GetParent(control), dialog);
        EXPECT_EQ(IsWindowVisible(control) != FALSE, (item.style & WS_VISIBLE) != 0);
        EXPECT_EQ(IsWindowEnabled(control) != FALSE, (item.style & WS_DISABLED) == 0);
        // The text reads back just as the template has it, with the & of a mnemonic still in it.
        EXPECT_EQ(itemText(dialog, item.id), item.text);
    }
    EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(widgetOf(dialog, NameField)), nullptr);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(widgetOf(dialog, LogField)), nullptr);
    EXPECT_NE(qobject_cast<QLabel*>(widgetOf(dialog, NameLabel)), nullptr);
    EXPECT_NE(qobject_cast<QPushButton*>(widgetOf(dialog, StartButton)), nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(widgetOf(dialog, Gauge)), nullptr);
    EXPECT_NE(qobject_cast<QAbstractButton*>(widgetOf(dialog, Gauge)), nullptr);

    // The tab chain follows the template's tab stops; other controls are not in it.
    std::vector<int> chain;
    QWidget* start = widgetOf(dialog, NameField);
    QWidget* widget = start;
    // The focus chain is a ring, so the walk ends on meeting its start again. It also passes
    // widgets that are no controls of the template; the focus policy and the search by id leave
    // those out.
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            for (const DialogItemTemplate& item : testItems) {
                if (widgetOf(dialog, item.id) == widget)
                    chain.push_back(item.id);
            }
        }
        widget = widget->nextInFocusChain();
    } while (widget != start && chain.size() < 50);
    std::vector<int> tabStops;
    for (const DialogItemTemplate& item : testItems) {
        if (item.style & WS_TABSTOP)
            tabStops.push_back(item.id);
    }
    // The disabled button is part of both lists: being disabled does not take a control out of the
    // chain.
    EXPECT_EQ(chain, tabStops);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, NameField)) << "WM_INITDIALOG answered TRUE";

    char caption[32];
    // The length leaves out the terminating zero and counts bytes in Windows-1252, where the
    // umlaut is one: 7 for the whole title.
    EXPECT_EQ(GetWindowText(dialog, caption, sizeof caption), 7);
    EXPECT_STREQ(caption, "Pr\xFC"
                          "fung");
    EXPECT_EQ(PlatformWidget(dialog)->windowTitle(), QString::fromUtf8("Prüfung"));

    HWND control = GetDlgItem(dialog, NameField);
    // A QPointer turns null when its widget is deleted, which makes the two stages visible: the
    // handles are invalid as soon as DestroyWindow returns, the widgets go later.
    QPointer<QWidget> frame = PlatformWidget(dialog);
    QPointer<QWidget> field = PlatformWidget(control);
    EXPECT_TRUE(DestroyWindow(dialog));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(control));
    EXPECT_EQ(dialogLog.count(WM_DESTROY), 1);
    PlatformProcessEvents(0);
    EXPECT_TRUE(frame.isNull()) << "the widgets go once the loop runs again";
    EXPECT_TRUE(field.isNull());
}

TEST_F(guiDialog, PositionsAndSizesAreDialogUnits)
{
    HWND dialog = openModeless();
    ASSERT_NE(dialog, nullptr);
    QFont font = PlatformWidget(dialog)->font();
    QString family = QFontInfo(font).family();
    EXPECT_TRUE(family == "Liberation Sans" || family == "DejaVu Sans") << family.toStdString();
    QFontMetrics metrics(font);
    // Four horizontal and eight vertical units make one base unit, so mapping this rectangle gives
    // the average character width and the font height in pixels.
    RECT unit{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &unit));
    // The average is taken over the 52 letters of the alphabet in both cases and rounded to a
    // whole pixel.
    EXPECT_EQ(unit.right, std::lround(metrics.horizontalAdvance(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                                      52.0));
    EXPECT_EQ(unit.bottom, metrics.height());
    EXPECT_GE(unit.right, 5); // an 8 point sans at 96 dpi
    EXPECT_LE(unit.right, 7);
    EXPECT_GE(unit.bottom, 12);
    EXPECT_LE(unit.bottom, 15);

    // Screen position of the client area's corner, to be subtracted because GetWindowRect answers
    // in screen coordinates.
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    for (const DialogItemTemplate& item : testItems) {
        SCOPED_TRACE(item.id);
        // With a base width of 6 pixels, the field at 48 units starts at 48 * 6 / 4 = 72 pixels
        // and its 100 units become 150. Position and size are mapped each on its own, and the
        // checks below follow that.
        RECT expected{item.x, item.y, item.cx, item.cy}; // right/bottom: the mapped size
        MapDialogRect(dialog, &expected);
        RECT actual;
        GetWindowRect(GetDlgItem(dialog, item.id), &actual);
        EXPECT_EQ(actual.left - origin.x, expected.left);
        EXPECT_EQ(actual.top - origin.y, expected.top);
        EXPECT_EQ(actual.right - actual.left, expected.right);
        EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
    }
    RECT size{testDialog.x, testDialog.y, testDialog.cx, testDialog.cy};
    MapDialogRect(dialog, &size);
    RECT client;
    // The template's size is that of the client area; caption and frame come on top of it.
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    POINT ownerOrigin{0, 0};
    ClientToScreen(owner, &ownerOrigin);
    RECT frame;
    GetWindowRect(dialog, &frame);
    // The template's position is an offset from the corner of the owner's client area.
    EXPECT_EQ(frame.left, ownerOrigin.x + size.left);
    EXPECT_EQ(frame.top, ownerOrigin.y + size.top);
    EXPECT_EQ(PlatformWidget(dialog)->minimumSize(), PlatformWidget(dialog)->maximumSize())
        << "a modal frame is not resizable";

    // Without DS_SETFONT the units come from the system font.
    HWND plain = openModeless("GuiPlain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(IsWindowVisible(plain)) << "no WS_VISIBLE in the template";
    RECT plainUnit{0, 0, 4, 8};
    MapDialogRect(plain, &plainUnit);
    EXPECT_EQ(plainUnit.bottom, QFontMetrics(platformSystemFont()).height());
    DestroyWindow(plain);
    DestroyWindow(dialog);
}

TEST_F(guiDialog, DialogBoxRunsUntilEndDialogWithItsOwnerDisabled)
{
    int hooks = 0;
    HWND seenDialog = nullptr;
    // DialogBox does not return before the dialog has ended, so the hook is where a test can act
    // on it. It is called once the dialog is initialised and shown.
    PlatformSetDialogHook([&](HWND dialog) {
        ++hooks;
        seenDialog = dialog;
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(dialogLog.count(WM_INITDIALOG), 1);
        PostMessage(dialog, WM_USER, 42, 0); // ended by a message the modal loop dispatches
    });
    // The result is the number given to EndDialog, here the 42 from the posted message.
    EXPECT_EQ(DialogBox(PlatformInstance(), "GuiTest", owner, recordingDialogProc), 42);
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(seenDialog));
}

TEST_F(guiDialog, MissingTemplateShowsNothing)
{
    ShowCounter counter;
    qApp->installEventFilter(&counter);
    int hooks = 0;
    PlatformSetDialogHook([&hooks](HWND) { ++hooks; });
    // A missing template is told apart from a normal result by -1; the modeless call gives null.
    EXPECT_EQ(DialogBox(PlatformInstance(), "KeinSolcherDialog", owner, recordingDialogProc), -1);
    EXPECT_EQ(CreateDialog(PlatformInstance(), "KeinSolcherDialog", owner, recordingDialogProc),
              nullptr);
    // Gives a show event that was still waiting the chance to arrive, so that a count of 0 means
    // something.
    PlatformProcessEvents(0);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.shows, 0);
    EXPECT_EQ(hooks, 0);
    EXPECT_TRUE(dialogLog.entries.empty());
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(guiDialog, EndDialogInsideInitReturnsAtOnceUnshown)
{
    ShowCounter counter;
    qApp->installEventFilter(&counter);
    int hooks = 0;
    PlatformSetDialogHook([&hooks](HWND) { ++hooks; });
    dialogLog.endInInit = 5;
    // The procedure ends the dialog before it would be shown, so the modal loop has nothing to
    // wait for. The hook stays silent because it belongs to dialogs that are shown.
    EXPECT_EQ(DialogBox(PlatformInstance(), "GuiTest", owner, recordingDialogProc), 5);
    PlatformProcessEvents(0);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.shows, 0);
    EXPECT_EQ(hooks, 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(guiDialog, KeysClicksAndTheCloseBoxBecomeCommands)
{
    struct Case {
        const char* what;
        LPCSTR dialogName;
        std::function<void(HWND)> act;
        int expected;
    };
    // Enter goes to a push button that has the focus. The owner-drawn button does not take it, so
    // the default button answers. In a dialog without a default button the answer is IDOK all the
    // same.
    const Case cases[] = {
        {"Escape", "GuiTest", [](HWND d) { QTest::keyClick(PlatformWidget(d), Qt::Key_Escape); },
         IDCANCEL},
        {"Escape in an edit", "GuiTest",
         [](HWND d) { QTest::keyClick(widgetOf(d, NameField), Qt::Key_Escape); }, IDCANCEL},
        {"Escape in the read-only log", "GuiTest",
         [](HWND d) { QTest::keyClick(widgetOf(d, LogField), Qt::Key_Escape); }, IDCANCEL},
        {"Enter presses the default button", "GuiTest",
         [](HWND d) { QTest::keyClick(PlatformWidget(d), Qt::Key_Return); }, IDOK},
        {"Enter in an edit", "GuiTest",
         [](HWND d) { QTest::keyClick(widgetOf(d, NameField), Qt::Key_Return); }, IDOK},
        {"keypad Enter on a focused push button presses it", "GuiTest",
         [](HWND d) {
             widgetOf(d, StartButton)->setFocus();
             QTest::keyClick(widgetOf(d, StartButton), Qt::Key_Enter, Qt::KeypadModifier);
         },
         StartButton},
        {"Enter on the owner-drawn button presses the default", "GuiTest",
         [](HWND d) {
             widgetOf(d, Gauge)->setFocus();
             QTest::keyClick(widgetOf(d, Gauge), Qt::Key_Return);
         },
         IDOK},
        {"Enter without a default button", "GuiPlain",
         [](HWND d) { QTest::keyClick(widgetOf(d, NameField), Qt::Key_Return); }, IDOK},
        {"click on a push button", "GuiTest",
         [](HWND d) { QTest::mouseClick(widgetOf(d, StartButton), Qt::LeftButton); }, StartButton},
        {"click on the owner-drawn button", "GuiTest",
         [](HWND d) { QTest::mouseClick(widgetOf(d, Gauge), Qt::LeftButton); }, Gauge},
        {"closing the frame", "GuiTest", [](HWND d) { PlatformWidget(d)->close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with an empty record and with endOnCommand on again, so the command
        // itself ends the modal loop.
        dialogLog = DialogLog{};
        PlatformSetDialogHook(c.act);
        EXPECT_EQ(DialogBox(PlatformInstance(), c.dialogName, owner, recordingDialogProc),
                  c.expected);
        // One action must give one command; a key handled by both the control and the dialog would
        // give two.
        ASSERT_EQ(dialogLog.count(WM_COMMAND), 1);
        const Entry* command = dialogLog.first(WM_COMMAND);
        // wParam is the bare id and the notification sits in the high word of lParam. Keys and the
        // close box arrive in the same form as a click.
        EXPECT_EQ(command->wParam, static_cast<WPARAM>(c.expected));
        EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(command->lParam)), BN_CLICKED);
    }
}

TEST_F(guiDialog, OnlyEndDialogEndsADialog)
{
    HWND dialog = openModeless();
    // The procedure gets both commands and does nothing with them, so Escape and the close box
    // leave the dialog as it is.
    QTest::keyClick(PlatformWidget(dialog), Qt::Key_Escape);
    PlatformWidget(dialog)->close();
    EXPECT_EQ(dialogLog.count(WM_COMMAND), 2);
    EXPECT_TRUE(IsWindowVisible(dialog));
    // For a modeless dialog this hides the window and no more; the handle stays valid until
    // DestroyWindow.
    EXPECT_TRUE(EndDialog(dialog, 3));
    EXPECT_FALSE(IsWindowVisible(dialog)) << "EndDialog hides at once";
    DestroyWindow(dialog);
}

TEST_F(guiDialog, ControlTextsAreWindows1252)
{
    HWND dialog = openModeless();
    // Split after the escape because the two letters f that follow are hexadecimal digits and
    // would be read as part of it.
    const char text[] = "kann COM1 nicht \xF6"
                        "ffnen";
    ASSERT_EQ(std::strlen(text), 22u);
    const QString shown = QString::fromUtf8("kann COM1 nicht öffnen");
    // One of each kind of control, so that each way of storing a text is converted in both
    // directions.
    for (int id : {NameField, LogField, StartButton, NameLabel, Gauge}) {
        SCOPED_TRACE(id);
        SetDlgItemText(dialog, id, text);
        char buffer[64];
        EXPECT_EQ(GetDlgItemText(dialog, id, buffer, sizeof buffer), 22u);
        EXPECT_STREQ(buffer, text);
        EXPECT_EQ(SendDlgItemMessage(dialog, id, WM_GETTEXTLENGTH, 0, 0), 22);
    }
    EXPECT_EQ(static_cast<QLineEdit*>(widgetOf(dialog, NameField))->text(), shown);
    EXPECT_EQ(static_cast<QPlainTextEdit*>(widgetOf(dialog, LogField))->toPlainText(), shown);
    EXPECT_EQ(static_cast<QPushButton*>(widgetOf(dialog, StartButton))->text(), shown);
    EXPECT_EQ(static_cast<QLabel*>(widgetOf(dialog, NameLabel))->text(), shown);

    struct Cut {
        int size;
        const char* expected;
    };
    // The size includes the terminating zero: 5 leaves room for the four letters of "kann", 22
    // loses the last letter and 23 holds all 22 bytes. With 1 there is room for the zero alone.
    for (Cut cut : {Cut{1, ""}, Cut{5, "kann"},
                    Cut{22, "kann COM1 nicht \xF6"
                            "ffne"},
                    Cut{23, text}}) {
        SCOPED_TRACE(cut.size);
        char buffer[64];
        // Filled with letters, so that a missing terminating zero would show up in the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(GetDlgItemText(dialog, NameField, buffer, cut.size), std::strlen(cut.expected));
        EXPECT_STREQ(buffer, cut.expected);
    }
    char untouched[4] = "abc";
    // With a size of 0 there is no room even for the zero, so the buffer must stay as it was.
    EXPECT_EQ(GetDlgItemText(dialog, NameField, untouched, 0), 0u);
    EXPECT_STREQ(untouched, "abc");
    // A control that does not exist counts as an empty text, and the buffer is ended accordingly.
    EXPECT_EQ(GetDlgItemText(dialog, 999, untouched, sizeof untouched), 0u);
    EXPECT_STREQ(untouched, "");
    SendDlgItemMessage(dialog, NameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("neu"));
    EXPECT_EQ(itemText(dialog, NameField), "neu");

    DestroyWindow(dialog);
}

TEST_F(guiDialog, MultiLineEditBreaksOnlyAtCrLf)
{
    HWND dialog = openModeless();
    auto* edit = static_cast<QPlainTextEdit*>(widgetOf(dialog, LogField));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    struct Case {
        const char* text;
        int lines;
    };
    // A break needs CR directly followed by LF. In the second text the first CR stands alone and
    // the pair after it breaks, which makes 2 lines; in the third neither character breaks.
    for (Case c : {Case{"eins\r\nzwei\r\ndrei", 3}, Case{"OK\r\r\n", 2}, Case{"a\rb\nc", 1}}) {
        SCOPED_TRACE(c.text);
        SetDlgItemText(dialog, LogField, c.text);
        EXPECT_EQ(edit->document()->blockCount(), c.lines);
        // Characters that break no line are kept too, so the text reads back byte for byte.
        EXPECT_EQ(itemText(dialog, LogField), c.text);
    }
    DestroyWindow(dialog);
}

TEST_F(guiDialog, StaticMnemonicAndEditChanges)
{
    HWND dialog = openModeless();
    auto* label = static_cast<QLabel*>(widgetOf(dialog, NameLabel));
    // The static cannot take the focus itself, so its mnemonic leads to the next control in the
    // template.
    EXPECT_EQ(label->buddy(), widgetOf(dialog, NameField));
    EXPECT_EQ(itemText(dialog, NameLabel), "&Name:");

    // Drops the messages from opening the dialog, so that what is counted below comes from typing.
    dialogLog.entries.clear();
    QTest::keyClicks(widgetOf(dialog, NameField), "ab");
    EXPECT_EQ(itemText(dialog, NameField), "ab");
    int changes = 0;
    for (const Entry& e : dialogLog.entries) {
        if (e.message == WM_COMMAND && e.wParam == static_cast<WPARAM>(NameField) &&
            HIWORD(static_cast<std::uintptr_t>(e.lParam)) == EN_CHANGE)
            ++changes;
    }
    // One notification for each of the two characters typed.
    EXPECT_EQ(changes, 2);
    DestroyWindow(dialog);
}

// Alt and a letter, or the letter alone where a button has the focus: the control whose
// mnemonic it is acts, as its shortcut makes it; any other letter types nothing and beeps.
TEST_F(guiDialog, MnemonicLettersChooseTheirControlAndOthersBeep)
{
    struct Case {
        const char* what;
        int focused; // before the key
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int command;      // the button pressed, 0 for none
        int focusedAfter; // the control with the focus afterwards
        int beeps;
    };
    const Case cases[] = {
        {"Alt+S in the field presses Start", NameField, Qt::Key_S, Qt::AltModifier, StartButton,
         NameField, 0},
        {"S alone on OK presses Start", IDOK, Qt::Key_S, Qt::NoModifier, StartButton, IDOK, 0},
        {"N alone on OK goes to the field the static labels", IDOK, Qt::Key_N, Qt::NoModifier, 0,
         NameField, 0},
        {"Alt+N on Start too", StartButton, Qt::Key_N, Qt::AltModifier, 0, NameField, 0},
        {"Alt+X in the field: nothing", NameField, Qt::Key_X, Qt::AltModifier, 0, NameField, 1},
        {"Alt+A: the disabled button has no mnemonic", NameField, Qt::Key_A, Qt::AltModifier, 0,
         NameField, 1},
        {"X alone on OK: nothing", IDOK, Qt::Key_X, Qt::NoModifier, 0, IDOK, 1},
        {"Alt+7: nothing", StartButton, Qt::Key_7, Qt::AltModifier, 0, StartButton, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND dialog = openModeless();
        QWidget* frame = PlatformWidget(dialog);
        // A known text in the field, so that a letter typed into it by mistake would show at the
        // end of the case.
        SetDlgItemText(dialog, NameField, "Halle");
        QWidget* focused = widgetOf(dialog, c.focused);
        // A window becomes active some time after it asks, so both requests are repeated until the
        // window is active and the control has the focus; the key would otherwise go elsewhere.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            frame->activateWindow();
            focused->setFocus();
            return QApplication::activeWindow() == frame && QApplication::focusWidget() == focused;
        }));
        // Setting the text and moving the focus may have sent messages of their own, so the record
        // is emptied just before the key.
        dialogLog.entries.clear();
        // The beeps are a running count for the process, so the difference is what matters.
        const int beepsBefore = PlatformBeeps();

        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);

        // The first command that does not come from the field, or 0. The field is left out because
        // its notifications are no button being pressed.
        auto pressed = [&] {
            for (const Entry& e : dialogLog.entries) {
                if (e.message == WM_COMMAND && e.wParam != static_cast<WPARAM>(NameField))
                    return static_cast<int>(e.wParam);
            }
            return 0;
        };
        if (c.command != 0) {
            // A button reached by its mnemonic goes down first and sends its command later, so the
            // test has to wait for it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return pressed() != 0; }));
        } else {
            // A button chosen by its mnemonic would be down now and pressed a moment later.
            for (auto* button : frame->findChildren<QAbstractButton*>())
                EXPECT_FALSE(button->isDown()) << button->text().toStdString();
        }
        EXPECT_EQ(pressed(), c.command);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusedAfter);
        EXPECT_EQ(PlatformBeeps() - beepsBefore, c.beeps);
        EXPECT_EQ(itemText(dialog, NameField), "Halle") << "a letter went into the field";
        DestroyWindow(dialog);
        // Deletes this dialog's widgets before the next case opens a new one and asks for the
        // focus.
        PlatformProcessEvents(0);
    }
}

// The exchange sets its fields to the same text on most ticks. That costs the edit nothing,
// and yet a field that has changed since (typed into, or changed by the widget itself)
// shows the text again.
TEST_F(guiDialog, SettingAFieldsTextAgainKeepsOrRestoresIt)
{
    HWND dialog = openModeless();
    auto* line = static_cast<QLineEdit*>(widgetOf(dialog, NameField));
    auto* log = static_cast<QPlainTextEdit*>(widgetOf(dialog, LogField));
    SetDlgItemText(dialog, NameField, "neu");
    SetDlgItemText(dialog, LogField, "eins\r\nzwei");
    dialogLog.entries.clear();
    SetDlgItemText(dialog, NameField, "neu");
    SetDlgItemText(dialog, LogField, "eins\r\nzwei");
    // The whole record stays empty, so setting an equal text sends the dialog no message of any
    // kind.
    EXPECT_TRUE(dialogLog.entries.empty()) << "no EN_CHANGE for the same text";

    // The typed letters land behind the text that was set, which gives "neuab".
    QTest::keyClicks(line, "ab");
    log->appendPlainText(QStringLiteral("drei"));
    ASSERT_EQ(itemText(dialog, NameField), "neuab");
    SetDlgItemText(dialog, NameField, "neu");
    SetDlgItemText(dialog, LogField, "eins\r\nzwei");
    EXPECT_EQ(line->text(), QStringLiteral("neu"));
    // The widget separates lines with a single LF, while the dialog's side reads and writes CR LF.
    EXPECT_EQ(log->toPlainText(), QStringLiteral("eins\nzwei"));

    // Changes the widgets past SetDlgItemText. Comparing with the last text set there would
    // wrongly find "neu" unchanged, so what the widget holds now has to count.
    line->setText(QStringLiteral("anders"));
    log->setPlainText(QStringLiteral("anders"));
    SetDlgItemText(dialog, NameField, "neu");
    SetDlgItemText(dialog, LogField, "eins\r\nzwei");
    EXPECT_EQ(line->text(), QStringLiteral("neu"));
    EXPECT_EQ(log->toPlainText(), QStringLiteral("eins\nzwei"));

    line->clear();
    SetDlgItemText(dialog, NameField, "neu");
    EXPECT_EQ(line->text(), QStringLiteral("neu"));
    DestroyWindow(dialog);
}

TEST_F(guiDialog, OwnerDrawnButtonDrawsOnlyWhenAsked)
{
    dialogLog.paintLeftHalf = true;
    HWND dialog = openModeless();
    HWND gauge = GetDlgItem(dialog, Gauge);
    QWidget* widget = PlatformWidget(gauge);
    RECT client;
    GetClientRect(gauge, &client);

    // Shown once: one request to draw it all.
    ASSERT_EQ(dialogLog.draws.size(), 1u);
    // A reference into the vector, good until the next request is recorded; it is used before the
    // texts are set below.
    const DRAWITEMSTRUCT& first = dialogLog.draws[0];
    EXPECT_EQ(first.CtlType, ODT_BUTTON);
    EXPECT_EQ(first.CtlID, static_cast<UINT>(Gauge));
    EXPECT_EQ(first.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(first.itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(first.hwndItem, gauge);
    EXPECT_NE(first.hDC, nullptr);
    EXPECT_EQ(first.rcItem.left, 0);
    EXPECT_EQ(first.rcItem.top, 0);
    EXPECT_EQ(first.rcItem.right, client.right);
    EXPECT_EQ(first.rcItem.bottom, client.bottom);
    const Entry* init = dialogLog.first(WM_INITDIALOG);
    const Entry* draw = dialogLog.first(WM_DRAWITEM);
    // Both pointers lead into the same vector, so the lower address is the message that came
    // first: the dialog is initialised before it is asked to draw.
    EXPECT_LT(init, draw);

    // What the dialog drew is the surface; the rest is the fresh button face.
    EXPECT_EQ(PlatformSurfacePixel(gauge, 1, 1), 0x000000u);
    // Lies in the right half, which the procedure left alone.
    EXPECT_EQ(PlatformSurfacePixel(gauge, client.right - 2, client.bottom - 2), 0xC0C0C0u);
    // Renders the widget itself, to show that the surface reaches the screen. The mask takes off
    // the alpha byte.
    EXPECT_EQ(widget->grab().toImage().pixel(1, 1) & 0xFFFFFF, 0x000000u);

    // Exposing, hiding and showing only show the surface again.
    widget->repaint();
    // The picture is kept in the surface, so hiding and showing need no new request and the count
    // stays at 1.
    ShowWindow(gauge, SW_HIDE);
    ShowWindow(gauge, SW_SHOW);
    PlatformWidget(dialog)->update();
    PlatformProcessEvents(20);
    EXPECT_EQ(dialogLog.draws.size(), 1u);

    // One request per text set.
    SetWindowText(gauge, "  ");
    // Each text set asks for a drawing, an equal one too, unlike the other controls, which skip
    // it. The first drawing and three texts make 4.
    SetWindowText(gauge, "  ");
    SetDlgItemText(dialog, Gauge, "x");
    ASSERT_EQ(dialogLog.draws.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(dialogLog.draws[i].itemAction, ODA_DRAWENTIRE);

    // Focus in and out.
    SetFocus(gauge);
    // Gaining and losing the focus each give one request, which brings the total to 6; the two are
    // at index 4 and 5.
    SetFocus(GetDlgItem(dialog, NameField));
    ASSERT_EQ(dialogLog.draws.size(), 6u);
    EXPECT_EQ(dialogLog.draws[4].itemAction, ODA_FOCUS);
    EXPECT_EQ(dialogLog.draws[4].itemState & ODS_FOCUS, ODS_FOCUS);
    EXPECT_EQ(dialogLog.draws[5].itemAction, ODA_FOCUS);
    EXPECT_EQ(dialogLog.draws[5].itemState & ODS_FOCUS, 0u);

    // Pressed and released with the mouse, then clicked.
    dialogLog.draws.clear();
    dialogLog.entries.clear();
    QTest::mousePress(widget, Qt::LeftButton);
    // A mouse press can also move the focus and so cause a focus request, so the selection
    // requests are picked out.
    std::vector<DRAWITEMSTRUCT> pressed;
    for (const DRAWITEMSTRUCT& d : dialogLog.draws) {
        if (d.itemAction == ODA_SELECT)
            pressed.push_back(d);
    }
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].itemState & ODS_SELECTED, ODS_SELECTED);
    // The command is sent on release and not on the press.
    EXPECT_EQ(dialogLog.count(WM_COMMAND), 0);
    dialogLog.draws.clear();
    QTest::mouseRelease(widget, Qt::LeftButton);
    ASSERT_EQ(dialogLog.draws.size(), 1u);
    EXPECT_EQ(dialogLog.draws[0].itemAction, ODA_SELECT);
    EXPECT_EQ(dialogLog.draws[0].itemState & ODS_SELECTED, 0u);
    ASSERT_EQ(dialogLog.count(WM_COMMAND), 1);
    EXPECT_EQ(dialogLog.first(WM_COMMAND)->wParam, static_cast<WPARAM>(Gauge));
    // The low word is 0; no window handle is carried along.
    EXPECT_EQ(dialogLog.first(WM_COMMAND)->lParam, MAKELPARAM(0, BN_CLICKED));
    DestroyWindow(dialog);
}

// Counts the paint events of every widget, or of one and the widgets in it, to prove that
// nothing was drawn.
class PaintCounter : public QObject
{
  public:
    int paints = 0;
    // Null counts the paints of every widget.
    QWidget* within = nullptr;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Widgets inside the control count as well, because a multi-line edit paints its text in
        // an inner viewport and not in the outer widget.
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            (within == nullptr || within == object ||
             within->isAncestorOf(static_cast<QWidget*>(object))))
            ++paints;
        return false;
    }
};

// A text set again as it stands is neither laid out nor painted again, whatever the control;
// another text is.
TEST_F(guiDialog, TheSameTextAgainPaintsNothing)
{
    HWND dialog = openModeless();
    PlatformProcessEvents(30);
    for (int id : {NameLabel, StartButton, NameField, LogField}) {
        SCOPED_TRACE(id);
        SetDlgItemText(dialog, id, "Eins");
        // Lets the painting for the first text finish before the counter is installed, or it would
        // be counted as the second one's.
        PlatformProcessEvents(30);
        PaintCounter paints;
        paints.within = widgetOf(dialog, id);
        qApp->installEventFilter(&paints);
        SetDlgItemText(dialog, id, "Eins");
        PlatformProcessEvents(30);
        EXPECT_EQ(paints.paints, 0);
        // The counter-test: a different text has to paint, which proves that the counter would
        // have seen a paint above.
        SetDlgItemText(dialog, id, "Zwei");
        PlatformProcessEvents(30);
        EXPECT_GT(paints.paints, 0);
        qApp->removeEventFilter(&paints);
    }
    DestroyWindow(dialog);
}

// Without a window (an exchange from the command line) the dialog's procedure hears what it
// hears when shown, and reads back the texts it set; nothing is shown or painted, and the
// owner-drawn button's requests carry a DC that has no pixels to draw on.
TEST_F(guiDialog, UnseenDialogRunsItsProcedureAndPaintsNothing)
{
    // What one pass through the dialog left behind, kept apart from dialogLog because the next
    // pass resets that.
    struct Run {
        std::vector<UINT> messages;
        std::vector<UINT> drawActions;
        std::string name, log, gauge;
        int shows = 0, paints = 0;
        bool surface = false;
    };
    // Does the same work with and without a window, so that the two results can be compared field
    // by field.
    auto run = [this](bool windowless) {
        Run seen;
        ShowCounter shows;
        PaintCounter paints;
        qApp->installEventFilter(&shows);
        qApp->installEventFilter(&paints);
        dialogLog = DialogLog{};
        dialogLog.paintLeftHalf = true;
        // Set before the dialog is created and cleared after it is destroyed, so its whole life
        // falls under one setting and later tests get windows again.
        platformWindowless = windowless;
        HWND dialog = openModeless();
        // The repeated "neu" takes the path of an unchanged text, and the last one has a character
        // outside ASCII.
        for (const char* name : {"neu", "neu", "Liesel M\xFCller"}) {
            SetDlgItemText(dialog, NameField, name);
            SetDlgItemText(dialog, LogField, "eins\r\nzwei");
            SetDlgItemText(dialog, Gauge, "  ");
            PlatformProcessEvents(20);
        }
        seen.name = itemText(dialog, NameField);
        seen.log = itemText(dialog, LogField);
        seen.gauge = itemText(dialog, Gauge);
        // Read while the button still exists; DestroyWindow ends its handle.
        seen.surface = !static_cast<PlatformWindow*>(GetDlgItem(dialog, Gauge))->surface.isNull();
        DestroyWindow(dialog);
        platformWindowless = false;
        qApp->removeEventFilter(&shows);
        qApp->removeEventFilter(&paints);
        // Just the message numbers are compared, since the parameters hold handles and pointers
        // that differ from one dialog to the next.
        for (const Entry& e : dialogLog.entries)
            seen.messages.push_back(e.message);
        for (const DRAWITEMSTRUCT& d : dialogLog.draws)
            seen.drawActions.push_back(d.itemAction);
        seen.shows = shows.shows;
        seen.paints = paints.paints;
        return seen;
    };
    Run shown = run(false);
    Run unseen = run(true);
    // Shows that the first pass really painted and had pixels, without which the zeros of the
    // second would prove nothing.
    ASSERT_GT(shown.paints, 0);
    ASSERT_TRUE(shown.surface);
    EXPECT_EQ(unseen.messages, shown.messages);
    EXPECT_EQ(unseen.drawActions, shown.drawActions);
    EXPECT_EQ(unseen.drawActions.size(), 4u) << "the first picture and one per text set";
    EXPECT_EQ(unseen.name, "Liesel M\xFCller");
    EXPECT_EQ(unseen.log, "eins\r\nzwei");
    EXPECT_EQ(unseen.gauge, "  ");
    EXPECT_EQ(unseen.shows, 0);
    EXPECT_EQ(unseen.paints, 0);
    EXPECT_FALSE(unseen.surface) << "no pixels made for the owner-drawn button";
}

TEST_F(guiDialog, CheckBoxesAndRadioButtons)
{
    HWND dialog = openModeless("GuiChoices");
    ASSERT_NE(dialog, nullptr);
    auto click = [dialog](int id) { QTest::mouseClick(widgetOf(dialog, id), Qt::LeftButton); };
    // Checks a button in each of two groups, so that the click on Zwei can show which of them it
    // clears.
    CheckDlgButton(dialog, One, 1);
    CheckDlgButton(dialog, Three, 1);
    click(Two);
    EXPECT_EQ(IsDlgButtonChecked(dialog, One), 0u) << "same group";
    EXPECT_EQ(IsDlgButtonChecked(dialog, Two), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, Three), 1u) << "a group of its own";
    // The program may clear a radio button directly, which leaves its group with none checked.
    CheckDlgButton(dialog, Two, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, Two), 0u);

    click(Sound);
    EXPECT_EQ(IsDlgButtonChecked(dialog, Sound), 1u);
    click(Sound);
    EXPECT_EQ(IsDlgButtonChecked(dialog, Sound), 0u);
    // Without the automatic style a click sends the command and leaves the mark alone; the program
    // sets it with CheckDlgButton.
    click(Fixed);
    EXPECT_EQ(IsDlgButtonChecked(dialog, Fixed), 0u) << "the program checks it itself";
    CheckDlgButton(dialog, Fixed, 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, Fixed), 1u);

    std::vector<WPARAM> clicked;
    for (const Entry& e : dialogLog.entries) {
        if (e.message == WM_COMMAND && HIWORD(static_cast<std::uintptr_t>(e.lParam)) == BN_CLICKED)
            clicked.push_back(e.wParam);
    }
    // Lists the four mouse clicks alone: setting a mark with CheckDlgButton sends no click.
    EXPECT_EQ(clicked, (std::vector<WPARAM>{Two, Sound, Sound, Fixed}));
    // The group box lies under its buttons without taking their clicks.
    QWidget* one = widgetOf(dialog, One);
    // childAt gives the topmost child at a point, so this fails if the group box were to lie over
    // its buttons.
    EXPECT_EQ(PlatformWidget(dialog)->childAt(one->geometry().center()), one);
    EXPECT_EQ(static_cast<QAbstractButton*>(one)->text(), QString::fromUtf8("Eins"));
    DestroyWindow(dialog);
}

TEST_F(guiDialog, ScreenshotShowsAGreyDialogFace)
{
    dialogLog.paintLeftHalf = true;
    HWND dialog = openModeless();
    SetDlgItemText(dialog, NameField, "Liesel M\xFCller");
    SetDlgItemText(dialog, LogField,
                   "ATI\r\nOK\r\nkann COM1 nicht \xF6"
                   "ffnen");
    // Falls back to /tmp if the build directory is not named in the environment.
    const char* build = std::getenv("REVUVODI_BUILD_DIR");
    std::string path = std::string(build ? build : "/tmp") + "/screenshots/gui_test_dialog.png";
    ASSERT_TRUE(PlatformSaveScreenshot(dialog, path.c_str()));
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    RECT client;
    GetClientRect(dialog, &client);
    // The picture has the size of the client area, without the caption and frame.
    EXPECT_EQ(shot.width(), client.right);
    EXPECT_EQ(shot.height(), client.bottom);
    // The first controls begin 4 dialog units in, so this pixel near the corner is bare dialog
    // face.
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0xC0C0C0u) << "the dialog face";
    RECT edit;
    GetWindowRect(GetDlgItem(dialog, NameField), &edit);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    // right is one past the last column, so this is the fourth pixel in from the right and the
    // fourth from the top: inside the edge lines and far from the text, which starts on the left.
    EXPECT_EQ(shot.pixel(edit.right - origin.x - 4, edit.top - origin.y + 3) & 0xFFFFFF, 0xFFFFFFu)
        << "the edit's white field";

    // The three-dimensional edges: sunken fields are dark above and light below, raised
    // buttons the other way round; the default button has a black outline around it.
    auto at = [&](int id, bool right, bool bottom, int inset) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, id), &r);
        int x = (right ? r.right - 1 - inset : r.left + inset) - origin.x;
        int y = (bottom ? r.bottom - 1 - inset : r.top + inset) - origin.y;
        return static_cast<DWORD>(shot.pixel(x, y) & 0xFFFFFF);
    };
    struct Edge {
        int id;
        bool right, bottom;
        int inset;
        DWORD colour;
    };
    // The default button needs two checks at the same corner: its black outline takes the
    // outermost pixel, so its raised white edge begins one pixel further in than on an ordinary
    // button.
    const Edge edges[] = {
        {NameField, false, false, 0, 0x808080u},   {NameField, true, true, 0, 0xFFFFFFu},
        {LogField, false, false, 0, 0x808080u},    {LogField, true, true, 0, 0xFFFFFFu},
        {StartButton, false, false, 0, 0xFFFFFFu}, {StartButton, true, true, 0, 0x000000u},
        {IDOK, false, false, 0, 0x000000u},        {IDOK, false, false, 1, 0xFFFFFFu},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(std::to_string(e.id) + (e.bottom ? " bottom right" : " top left") + " inset " +
                     std::to_string(e.inset));
        EXPECT_EQ(at(e.id, e.right, e.bottom, e.inset), e.colour);
    }
    DestroyWindow(dialog);
}

} // namespace
