// SPDX-License-Identifier: MIT
// The program's dialogs under the keyboard alone, on the offscreen platform: keys go to
// whatever has the focus, as a person's would, and message boxes are the real ones.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "gui_helpers.h"
#include "link/exchange_dialog.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "settings/current_settings.h"
#include "ui/dialog_runners.h"
#include "ui/info_dialogs.h"
#include "ui/interface_dialog.h"
#include "ui/parameter_dialog.h"
#include "ui/program_handles.h"

namespace
{

QString selectedText(HWND dialog, int id)
{
    QWidget* widget = PlatformWidget(GetDlgItem(dialog, id));
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->lineEdit()->selectedText();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->selectedText();
    return QString();
}

class Keyboard : public testing::Test
{
  protected:
    ScratchProfile profile{"revuvodi-keyboard"};
    // Steps run one after the other in whatever modal loop is running; each waits until a
    // window has the keyboard.
    std::vector<std::function<void()>> steps;
    std::vector<HWND> opened;
    HWND dialog = nullptr; // the first dialog opened
    bool stepsDone = false;
    static inline int currentRun = 0;
    // The steps' timers go with the test: one still pending when it ends never fires.
    QObject stepTimers;

    static constexpr qint64 readyDeadlineMs = 20000;
    static QElapsedTimer started()
    {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }

    static void SetUpTestSuite() { instanceHandle = PlatformInstance(); }

    void SetUp() override
    {
        CurrentSettings = CurrentSettingsRecord{};
        mainWindow = createOwnerWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        PlatformSetDialogHook([this](HWND shown) {
            opened.push_back(shown);
            if (dialog == nullptr) {
                dialog = shown;
                int run = ++currentRun;
                QTimer::singleShot(0, &stepTimers, [this, run] { runStep(run, 0, started()); });
            }
        });
    }

    void TearDown() override
    {
        ++currentRun;
        PlatformSetDialogHook(nullptr);
        DestroyWindow(mainWindow);
        PlatformProcessEvents(0);
    }

    // The window a person would be typing into now: a message box on screen, else the newest
    // of the test's dialogs still shown; nullptr when none is.
    QWidget* windowInFront() const
    {
        if (QMessageBox* box = shownBox())
            return box;
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
            if (IsWindow(*it) && IsWindowVisible(*it) && PlatformWidget(*it) != nullptr)
                return PlatformWidget(*it)->window();
        }
        return nullptr;
    }

    // Before a step: the window system has given the window in front the keyboard. It does
    // so when it gets round to it, which on a busy machine may be long after the window was
    // shown; a key sent before would go to the window behind. Past the deadline the step runs
    // all the same, and what it checks fails.
    void runStep(int run, std::size_t next, QElapsedTimer waited)
    {
        if (run != currentRun)
            return;
        QWidget* front = windowInFront();
        QWidget* keys = keyboard();
        bool ready = front != nullptr ? QApplication::activeWindow() == front && keys != nullptr &&
                                            keys->window() == front
                                      : QApplication::activeWindow() != nullptr && keys != nullptr;
        if (!ready && !waited.hasExpired(readyDeadlineMs)) {
            QTimer::singleShot(10, &stepTimers,
                               [this, run, next, waited] { runStep(run, next, waited); });
            return;
        }
        if (next >= steps.size()) {
            stepsDone = true;
            return;
        }
        steps[next]();
        QTimer::singleShot(60, &stepTimers,
                           [this, run, next] { runStep(run, next + 1, started()); });
    }

    // Runs the steps in the dialog that the call opens; a dialog still open after them is
    // cancelled so that the test ends.
    int run(const std::function<int()>& open)
    {
        dialog = nullptr;
        opened.clear();
        stepsDone = false;
        steps.push_back([this] {
            for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
                if (IsWindow(*it) && IsWindowVisible(*it))
                    PostMessage(*it, WM_COMMAND, IDCANCEL, 0);
            }
        });
        int result = open();
        steps.clear();
        return result;
    }

    static int interfaceBox()
    {
        return DialogBox(instanceHandle, "Konfiguration", mainWindow, interfaceDialogProc);
    }
    static int parameterBox()
    {
        return DialogBox(instanceHandle, "Parameter", mainWindow, parameterDialogProc);
    }
};

const char SetProfile[] = "CURRPAR=Nord\r\nPARA000=Nord\r\nNord=X1 2 N012 M345 T10\r\n";

// ---- What the dialog selects when it gives an edit the focus

TEST_F(Keyboard, EditsGivenTheFocusByTheDialogHaveTheirTextSelected)
{
    profile.write(SetProfile);
    copyField(CurrentSettings.localMsn, "0");
    struct Case {
        const char* what;
        int (*open)();
        std::function<void()> keys;
        int focused;
        const char* selected;
    };
    const Case cases[] = {
        {"interface at opening", interfaceBox, [] {}, 103, "0"},
        {"parameter at opening", parameterBox, [] {}, 105, "012"},
        {"Tab", parameterBox, [] { press(Qt::Key_Tab); }, 101, "345"},
        {"Shift+Tab", parameterBox,
         [] {
             tabTo(101);
             press(Qt::Key_Backtab, Qt::ShiftModifier);
         },
         105, "012"},
        {"Shift+Tab from the radio group into the name box", parameterBox,
         [] {
             tabTo(110, Qt::ShiftModifier);
             press(Qt::Key_Backtab, Qt::ShiftModifier);
         },
         104, "Nord"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int focused = -1;
        QString selected;
        steps = {c.keys, [&] {
                     focused = focusId();
                     selected = selectedText(dialog, focused);
                 }};
        run(c.open);
        EXPECT_EQ(focused, c.focused);
        EXPECT_EQ(selected, QString::fromUtf8(c.selected));
    }
}

TEST_F(Keyboard, TypingIntoTheFieldTheDialogOpenedOnReplacesItsText)
{
    copyField(CurrentSettings.localMsn, "0");
    steps = {[] { typeText("0 12-34"); }, [] { press(Qt::Key_Return); }};
    EXPECT_EQ(run(interfaceBox), IDOK);
    EXPECT_EQ(profileValue("LOCAL_MSN"), "01234");
}

TEST_F(Keyboard, AClickPlacesTheCursorWithoutSelecting)
{
    profile.write(SetProfile);
    QString selected = "-";
    int focused = 0;
    steps = {[this] { QTest::mouseClick(PlatformWidget(GetDlgItem(dialog, 101)), Qt::LeftButton); },
             [&] {
                 focused = focusId();
                 selected = selectedText(dialog, 101);
             }};
    run(parameterBox);
    EXPECT_EQ(focused, 101);
    EXPECT_EQ(selected, QString());
}

// ---- Focus and activation across message boxes

TEST_F(Keyboard, AfterABoxOfTheMainWindowTheDialogHasTheKeysAndItsFieldAgain)
{
    profile.write("CURRPAR=Nord\r\n");
    QWidget *activeAfter = nullptr, *dialogWidget = nullptr;
    int focusedAfter = 0;
    QString selectedAfter, boxText;
    steps = {[] { typeText("089"); },
             // OK without a subscriber number: the error box, owned by the main window.
             [] { QTimer::singleShot(0, [] { press(Qt::Key_Return); }); },
             [&] {
                 ASSERT_NE(shownBox(), nullptr);
                 boxText = shownBox()->text();
                 EXPECT_FALSE(IsWindowEnabled(mainWindow));
                 press(Qt::Key_Return);
             },
             [&] {
                 EXPECT_EQ(shownBox(), nullptr);
                 activeAfter = QApplication::activeWindow();
                 dialogWidget = PlatformWidget(dialog);
                 focusedAfter = focusId();
                 selectedAfter = selectedText(dialog, 105);
             },
             [] {
                 press(Qt::Key_Tab);
                 typeText("777");
                 press(Qt::Key_Return);
             }};
    EXPECT_EQ(run(parameterBox), IDOK);
    EXPECT_EQ(boxText, QString::fromUtf8(MissingNumberText));
    EXPECT_EQ(activeAfter, dialogWidget) << "the box's disabled owner sent it on";
    EXPECT_EQ(focusedAfter, 105) << "the field that had the focus";
    EXPECT_EQ(selectedAfter, QString("089"));
    EXPECT_EQ(profileValue("Nord"), "X0 0 N089 M777 T00");
}

TEST_F(Keyboard, TheQuestionOfDeleteAnswersByKeysAndTheFocusComesBackToDelete)
{
    using Key = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    struct Case {
        const char* what;
        std::vector<Key> answer;
        bool deleted;
        int beeps;
    };
    const Case cases[] = {
        {"Enter on Ja", {{Qt::Key_Return, Qt::NoModifier}}, true, 0},
        {"Tab to Nein, Enter",
         {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
         false,
         0},
        {"Escape", {{Qt::Key_Escape, Qt::NoModifier}}, false, 0},
        {"N", {{Qt::Key_N, Qt::NoModifier}}, false, 0},
        {"Alt+N", {{Qt::Key_N, Qt::AltModifier}}, false, 0},
        {"J", {{Qt::Key_J, Qt::NoModifier}}, true, 0},
        {"Alt+J", {{Qt::Key_J, Qt::AltModifier}}, true, 0},
        {"X and Alt+X beep, then N",
         {{Qt::Key_X, Qt::NoModifier}, {Qt::Key_X, Qt::AltModifier}, {Qt::Key_N, Qt::NoModifier}},
         false,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile.write(SetProfile);
        QString caption = "-";
        QStringList buttons;
        QString focusedButton;
        int focusedAfter = 0, beeps = 0;
        steps = {[] { tabTo(3); }, [] { QTimer::singleShot(0, [] { press(Qt::Key_Return); }); },
                 [&] {
                     ASSERT_NE(shownBox(), nullptr);
                     caption = shownBox()->windowTitle();
                     for (QAbstractButton* button : shownBox()->buttons())
                         buttons << button->text();
                     auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
                     focusedButton = button ? button->text() : QString();
                     const int before = PlatformBeeps();
                     for (const Key& key : c.answer)
                         press(key.first, key.second);
                     beeps = PlatformBeeps() - before;
                 },
                 // A button chosen by its letter is drawn pressed for a moment first.
                 [] {},
                 [&] {
                     EXPECT_EQ(shownBox(), nullptr);
                     focusedAfter = focusId();
                 }};
        run(parameterBox);
        EXPECT_EQ(profileValue("Nord") == "<missing>", c.deleted);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(focusedAfter, 3) << "the focus comes back to \"Loeschen\"";
        EXPECT_EQ(buttons, QStringList({"&Ja", "&Nein"}));
        EXPECT_EQ(focusedButton, QString("&Ja"));
        EXPECT_TRUE(caption.trimmed().isEmpty()) << caption.toStdString();
        EXPECT_FALSE(caption.isEmpty()) << "an empty title would show the program's name";
    }
}

// Alt with a letter that no control of the dialog has as its mnemonic, or the letter alone on
// a button, types nothing: the field keeps what it had, and the bell sounds once a key.
TEST_F(Keyboard, LettersThatAreNoMnemonicTypeNothingAndBeep)
{
    profile.write(SetProfile);
    copyField(CurrentSettings.localMsn, "0");
    auto altLetters = [](const char* letters) {
        for (const char* p = letters; *p != '\0'; ++p)
            press(static_cast<Qt::Key>(Qt::Key_A + (*p - 'a')), Qt::AltModifier);
    };
    struct Case {
        const char* what;
        int (*open)();
        std::function<void()> keys; // then Enter
        const char* key;            // what OK stored (the lists of the set show their first
                                    // entries: the current settings' choices)
        const char* stored;
        int beeps;
    };
    const Case cases[] = {
        {"interface dialog, Alt+letters in the number", interfaceBox,
         [&] { altLetters("dohckho"); }, "LOCAL_MSN", "0", 7},
        {"parameter dialog, Alt+letters in the area code", parameterBox, [&] { altLetters("ol"); },
         "Nord", "X0 0 N012 M345 T10", 2},
        {"parameter dialog, Alt+letters in the name box", parameterBox,
         [&] {
             tabTo(104, Qt::ShiftModifier);
             altLetters("ol");
         },
         "CURRPAR", "Nord", 2},
        {"parameter dialog, letters on the check box", parameterBox,
         [&] {
             tabTo(112);
             typeText("xm");
         },
         "Nord", "X0 0 N012 M345 T10", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int beeps = 0;
        steps = {[&] {
                     const int before = PlatformBeeps();
                     c.keys();
                     beeps = PlatformBeeps() - before;
                 },
                 [] { press(Qt::Key_Return); }};
        EXPECT_EQ(run(c.open), IDOK);
        EXPECT_EQ(profileValue(c.key), c.stored);
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(Keyboard, ClickingTheDisabledMainWindowActivatesTheDialog)
{
    profile.write(SetProfile);
    QWidget *activeAfter = nullptr, *dialogWidget = nullptr;
    int focusedAfter = 0;
    QString selectedAfter;
    steps = {[] { press(Qt::Key_Tab); },
             // What a window manager does on a click into the main window.
             [] { PlatformWidget(mainWindow)->window()->activateWindow(); },
             [&] {
                 activeAfter = QApplication::activeWindow();
                 dialogWidget = PlatformWidget(dialog);
                 focusedAfter = focusId();
                 selectedAfter = selectedText(dialog, 101);
             }};
    run(parameterBox);
    EXPECT_EQ(activeAfter, dialogWidget);
    EXPECT_EQ(focusedAfter, 101);
    EXPECT_EQ(selectedAfter, QString("345"));
}

// ---- Enter, the default button and the tab order

TEST_F(Keyboard, EnterPressesTheFocusedPushButtonElseTheDefault)
{
    profile.write(SetProfile);
    struct Case {
        const char* what;
        int (*open)();
        int button; // tabbed to before Enter; 0: Enter where the dialog put the focus
        int result;
        const char* helpOpened; // the caption of a dialog the button opened, or nullptr
    };
    const Case cases[] = {
        {"interface OK", interfaceBox, 1, IDOK, nullptr},
        {"interface from the edit", interfaceBox, 0, IDOK, nullptr},
        {"interface Cancel", interfaceBox, 2, IDCANCEL, nullptr},
        {"interface Hilfe", interfaceBox, 3, IDCANCEL, "Vorgehensweise bei der Inbetriebnahme"},
        {"parameter OK", parameterBox, 1, IDOK, nullptr},
        {"parameter from the list", parameterBox, 102, IDOK, nullptr},
        {"parameter from the radio group", parameterBox, 110, IDOK, nullptr},
        {"parameter Cancel", parameterBox, 2, IDCANCEL, nullptr},
        {"parameter Hilfe", parameterBox, 4, IDCANCEL, "Vorgehensweise bei der Inbetriebnahme"},
        {"about OK", [] { return DialogBox(instanceHandle, "About", mainWindow, infoDialogProc); },
         1, 1, nullptr},
        {"help OK", [] { return DialogBox(instanceHandle, "Hilfe", mainWindow, infoDialogProc); },
         1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string second;
        bool defaultFramed = false, templateDefaultFramed = true;
        steps = {[&] {
                     if (c.button != 0)
                         tabTo(c.button);
                     auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
                     defaultFramed = button == nullptr || button->isDefault();
                     auto* ok = qobject_cast<QPushButton*>(PlatformWidget(GetDlgItem(dialog, 1)));
                     templateDefaultFramed = ok->isDefault();
                     if (c.helpOpened != nullptr)
                         QTimer::singleShot(0, [] { press(Qt::Key_Return); });
                     else
                         press(Qt::Key_Return);
                 },
                 [&] {
                     if (c.helpOpened == nullptr)
                         return;
                     ASSERT_EQ(opened.size(), 2u);
                     second = captionOf(opened[1]);
                     press(Qt::Key_Return); // the help's OK
                 },
                 [] {
                     if (focusId() != 0)
                         press(Qt::Key_Escape);
                 }};
        EXPECT_EQ(run(c.open), c.result);
        EXPECT_TRUE(defaultFramed) << "a focused push button has the thick frame";
        bool framedOk = c.button == 0 || c.button == 1 || c.button > 100;
        EXPECT_EQ(templateDefaultFramed, framedOk)
            << "OK keeps its frame only while no other push button has the focus";
        if (c.helpOpened != nullptr) {
            EXPECT_EQ(second, c.helpOpened);
        }
    }
}

TEST_F(Keyboard, TabWalksTheTemplateOrderWithTheRadioGroupAsOneStop)
{
    profile.write(SetProfile);
    struct Case {
        const char* what;
        int (*open)();
        Qt::Key key;
        std::vector<int> order; // from the focus at opening, one entry per key
    };
    const Case cases[] = {
        {"interface", interfaceBox, Qt::Key_Tab, {3, 2, 1, 101, 102, 103}},
        {"parameter", parameterBox, Qt::Key_Tab, {101, 102, 103, 3, 4, 2, 1, 104, 110, 112, 105}},
        {"parameter backwards",
         parameterBox,
         Qt::Key_Backtab,
         {112, 110, 104, 1, 2, 4, 3, 103, 102, 101, 105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> walked;
        steps = {[&] {
            for (std::size_t i = 0; i < c.order.size(); ++i) {
                press(c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                walked.push_back(focusId());
            }
        }};
        run(c.open);
        EXPECT_EQ(walked, c.order);
    }
}

// ---- The call-back radio group

TEST_F(Keyboard, ArrowsMoveTheCheckWithinTheCallbackGroup)
{
    struct Case {
        const char* mode; // the stored set's call-back mode
        std::vector<Qt::Key> keys;
        int checked;
        const char* stored; // the record after Enter
    };
    const Case cases[] = {
        {"0", {Qt::Key_Down}, 110, "X0 0 N012 M345 T10"},
        {"0", {Qt::Key_Down, Qt::Key_Down}, 111, "X0 0 N012 M345 T20"},
        {"0", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, 109, "X0 0 N012 M345 T00"},
        {"0", {Qt::Key_Up}, 111, "X0 0 N012 M345 T20"},
        {"2", {Qt::Key_Left}, 110, "X0 0 N012 M345 T10"},
        {"1", {Qt::Key_Right}, 111, "X0 0 N012 M345 T20"},
        {"1", {}, 110, "X0 0 N012 M345 T10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + ", " + std::to_string(c.keys.size()) +
                     " keys");
        profile.write(std::string("CURRPAR=Nord\r\nPARA000=Nord\r\nNord=X0 0 N012 M345 T") +
                      c.mode + "0\r\n");
        int landed = 0, focused = 0;
        int checked[3] = {};
        steps = {[&] {
                     tabTo(104);
                     press(Qt::Key_Tab);
                     landed = focusId();
                     for (Qt::Key key : c.keys)
                         press(key);
                     focused = focusId();
                     for (int i = 0; i < 3; ++i)
                         checked[i] = static_cast<int>(IsDlgButtonChecked(dialog, 109 + i));
                 },
                 [] { press(Qt::Key_Return); }};
        EXPECT_EQ(run(parameterBox), IDOK);
        EXPECT_EQ(landed, 109 + std::atoi(c.mode)) << "Tab lands on the checked button";
        EXPECT_EQ(focused, c.checked);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(checked[i], 109 + i == c.checked ? 1 : 0) << "button " << 109 + i;
        EXPECT_EQ(profileValue("Nord"), c.stored) << "the dialog heard of the click";
    }
}

// ---- The dotted focus mark

// Whether the pixels that differ between the focused and the plain picture of a control form
// a dotted frame: every other pixel of its outline, the bounding box of all differences.
struct FocusMark {
    QRect box;
    int dots = 0, misses = 0; // outline pixels that follow the pattern, and that do not
};

FocusMark focusMark(const QImage& focused, const QImage& plain, const QRect& inside)
{
    FocusMark mark;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (focused.pixel(x, y) != plain.pixel(x, y))
                mark.box |= QRect(x, y, 1, 1);
        }
    }
    const QRect& b = mark.box;
    if (b.width() < 3 || b.height() < 3)
        return mark;
    // Which of the two chequer phases the dots take depends on where the frame begins. On a
    // scaled screen each dot is one logical pixel, a square of device pixels.
    const int r = std::max(1, qRound(focused.devicePixelRatio()));
    for (int parity = 0; parity < 2; ++parity) {
        int dots = 0, misses = 0;
        auto check = [&](int x, int y) {
            bool differs = focused.pixel(x, y) != plain.pixel(x, y);
            bool dot = (((x - b.left()) / r + (y - b.top()) / r) & 1) == parity;
            (differs == dot ? dots : misses)++;
        };
        for (int x = b.left(); x <= b.right(); ++x) {
            for (int d = 0; d < r; ++d) {
                check(x, b.top() + d);
                check(x, b.bottom() - d);
            }
        }
        for (int y = b.top() + r; y <= b.bottom() - r; ++y) {
            for (int d = 0; d < r; ++d) {
                check(b.left() + d, y);
                check(b.right() - d, y);
            }
        }
        if (dots > mark.dots) {
            mark.dots = dots;
            mark.misses = misses;
        }
    }
    return mark;
}

// The dark pixels of a control's text in its plain picture.
QRect inkOf(const QImage& plain, const QRect& inside)
{
    QRect ink;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(plain.pixel(x, y)) < 64)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

TEST_F(Keyboard, FocusedControlsDrawTheDottedMarkAroundTheirText)
{
    profile.write(SetProfile);
    struct Case {
        const char* what;
        int id;
        int inset;    // of the part of the control compared
        int textLeft; // where the text begins, right of a radio's or check box's indicator
        bool text;    // the mark surrounds the text
        const char* screenshot;
    };
    const Case cases[] = {
        {"push button", 3, 3, 3, true, "focus-push-button"},
        {"radio button", 110, 0, 16, true, "focus-radio-button"},
        {"check box", 112, 0, 16, true, nullptr},
        {"one-item list", 102, 0, 0, false, "focus-list"},
    };
    // The same test runs again on a screen at 200 % (see dialogs.cmake).
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    const std::string suffix = scale != nullptr && std::string(scale) == "2" ? "-200.png" : ".png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage focused, plain;
        steps = {[&] {
            tabTo(c.id);
            QWidget* widget = PlatformWidget(GetDlgItem(dialog, c.id));
            focused = widget->grab().toImage();
            if (c.screenshot != nullptr) {
                EXPECT_TRUE(
                    PlatformSaveScreenshot(dialog, screenshotPath(c.screenshot + suffix).c_str()));
            }
            press(c.id == 3 ? Qt::Key_Backtab : Qt::Key_Tab,
                  c.id == 3 ? Qt::ShiftModifier : Qt::NoModifier);
            plain = widget->grab().toImage();
        }};
        run(parameterBox);
        ASSERT_FALSE(focused.isNull());
        // The push button's default outline comes with the focus: its edges are left out.
        // Lengths in the table are logical pixels; the pictures have the screen's pixels.
        const int r = std::max(1, qRound(plain.devicePixelRatio()));
        const int inset = c.inset * r;
        QRect inside = plain.rect().adjusted(inset, inset, -inset, -inset);
        if (c.id == 102)
            inside.setRight(plain.width() / 2); // the item, not the scroll bar
        FocusMark mark = focusMark(focused, plain, inside);
        EXPECT_TRUE(mark.box.isValid()) << "no focus mark";
        EXPECT_GT(mark.dots, 20);
        EXPECT_LE(mark.misses, mark.dots / 10) << "a dotted outline";
        if (c.text) {
            QRect ink = inkOf(plain, inside.adjusted(c.textLeft * r - inset, 0, 0, 0));
            ASSERT_TRUE(ink.isValid());
            EXPECT_TRUE(mark.box.contains(ink)) << "around the text";
            EXPECT_LE(mark.box.width(), ink.width() + 8 * r) << "close around the text";
        }
    }
}

// ---- The exchange dialog

TEST_F(Keyboard, EnterEndsTheExchangeWhereverTheFocusIs)
{
    MemoryCommDevice device;
    PlatformAttachMemoryComm("COM1", &device);
    seedExchangeSettings();
    struct Case {
        const char* what;
        Qt::Key key;
        int tabs; // before the key
        int focused;
    };
    const Case cases[] = {
        {"Enter on Abbrechen", Qt::Key_Return, 0, 1},
        {"Enter in the command field", Qt::Key_Return, 1, 101},
        {"Enter on the gauge", Qt::Key_Enter, 3, 103},
        {"Escape in the status field", Qt::Key_Escape, 4, 104},
        {"Space on Abbrechen", Qt::Key_Space, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int focused = 0;
        steps = {[&] {
            for (int i = 0; i < c.tabs; ++i)
                press(Qt::Key_Tab);
            focused = focusId();
            press(c.key);
        }};
        int closes = device.closes;
        EXPECT_EQ(
            run([] { return DialogBox(instanceHandle, "Send", mainWindow, eibSideExchangeProc); }),
            c.key == Qt::Key_Escape ? IDCANCEL : 1);
        EXPECT_EQ(focused, c.focused);
        EXPECT_EQ(device.closes, closes + 1) << "the port is closed";
    }
    PlatformAttachMemoryComm("COM1", nullptr);
}

} // namespace
