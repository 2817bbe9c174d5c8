// SPDX-License-Identifier: MIT
// The whole commissioning by keyboard alone, against two simulated adapters: every key goes
// to whatever has the focus, and the menu is reached with Alt and the items' letters. Two
// parameter sets are entered (each with a call-back mode chosen by the arrows), one of them
// is chosen again from the name box's drop-down list, then both exchanges run.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <unistd.h>

#include "gui_helpers.h"
#include "link/exchange_scripts.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "settings/current_settings.h"
#include "sim_process.h"
#include "ui/dialog_runners.h"
#include "ui/main_window.h"
#include "ui/program_handles.h"

namespace
{

// The dialog whose control has the keyboard, or nullptr. The window system activates a
// dialog when it gets round to it, on a busy machine long after the dialog was shown: until
// then keys would go to the window behind it.
HWND keyedDialog()
{
    QWidget* keys = QApplication::focusWidget();
    if (keys == nullptr || keys->window() != QApplication::activeWindow())
        return nullptr;
    HWND focus = GetFocus();
    return GetDlgCtrlID(focus) != 0 ? GetParent(focus) : nullptr;
}

// What the person does, each when the screen shows what it waits for.
struct Step {
    const char* waitsFor;
    std::function<bool()> ready;
    std::function<void()> act;
};

class KeyboardCommissioning : public testing::Test
{
  protected:
    ScratchProfile profile{"revuvodi-keys"};
    std::deque<Step> steps;
    std::vector<std::string> ends; // the status texts the exchanges ended with
    QTimer poll;

    void SetUp() override
    {
        CurrentSettings = CurrentSettingsRecord{};
        instanceHandle = PlatformInstance();
        registerMainClass(instanceHandle);
        PlatformSetMessageBoxHook([](HWND, LPCSTR message, LPCSTR, UINT) {
            ADD_FAILURE() << "message box: " << message;
            return IDOK;
        });
        QObject::connect(&poll, &QTimer::timeout, [this] { next(); });
    }

    void TearDown() override
    {
        poll.stop();
        PlatformSetMessageBoxHook(nullptr);
    }

    void next()
    {
        if (steps.empty() || !steps.front().ready())
            return;
        Step step = steps.front();
        steps.pop_front();
        step.act();
    }

    // The dialog with this caption has the keyboard.
    static std::function<bool()> dialogKeyed(std::string title)
    {
        return [title] {
            HWND dialog = keyedDialog();
            return dialog != nullptr && captionOf(dialog) == title;
        };
    }

    static bool mainKeyed()
    {
        QWidget* frame =
            PlatformWidget(mainWindow) ? PlatformWidget(mainWindow)->window() : nullptr;
        return IsWindow(mainWindow) && IsWindowEnabled(mainWindow) &&
               QApplication::activeWindow() == frame &&
               QApplication::activePopupWidget() == nullptr;
    }

    // Alt and the pop-up's letter, then the item's letter.
    void menu(char popup, Qt::Key item)
    {
        Qt::Key opener = static_cast<Qt::Key>(Qt::Key_A + (popup - 'a'));
        steps.push_back(
            {"the main window", mainKeyed, [opener] { press(opener, Qt::AltModifier); }});
        steps.push_back({"the pop-up", [] { return QApplication::activePopupWidget() != nullptr; },
                         [item] { QTest::keyClick(QApplication::activePopupWidget(), item); }});
    }

    // An exchange: Enter once its button reads "OK".
    void exchange(std::string title)
    {
        steps.push_back({"the end of the exchange",
                         [title] {
                             HWND dialog = keyedDialog();
                             return dialog != nullptr && captionOf(dialog) == title &&
                                    itemText(dialog, ExchangeButton) == "OK";
                         },
                         [this] {
                             ends.push_back(itemText(keyedDialog(), StatusField));
                             press(Qt::Key_Return);
                         }});
    }

    bool runUntilQuit(int limitMs)
    {
        poll.start(25);
        bool quit = runProgramUntilQuit(limitMs);
        poll.stop();
        return quit;
    }
};

TEST_F(KeyboardCommissioning, FromTheFirstStartToTheConnection)
{
    AdaptersOnOneLine adapters;
    ASSERT_TRUE(adapters.start());

    const std::string interfaceTitle = "Konfiguration ",
                      parameterTitle = "Parameter-Einstellungen ";
    // First start: the interface dialog opens by itself, the MSN field has the keyboard. The
    // EIB-side adapter is cabled to COM1, which the port list shows.
    steps.push_back({"the interface dialog", dialogKeyed(interfaceTitle), [] {
                         typeText("12");
                         press(Qt::Key_Return);
                     }});
    // A first set, with "0 voranstellen".
    menu('d', Qt::Key_P);
    steps.push_back({"the parameter dialog", dialogKeyed(parameterTitle), [] {
                         typeText("012");
                         press(Qt::Key_Tab);
                         typeText("345");
                         tabTo(104, Qt::ShiftModifier);
                         typeText("Anlage Nord");
                         press(Qt::Key_Tab);
                         press(Qt::Key_Down);
                         press(Qt::Key_Return);
                     }});
    // A second one, with "00 voranstellen"; the typed texts replace the selected ones.
    menu('d', Qt::Key_P);
    steps.push_back({"the parameter dialog", dialogKeyed(parameterTitle), [] {
                         typeText("089");
                         press(Qt::Key_Tab);
                         typeText("777");
                         tabTo(104, Qt::ShiftModifier);
                         typeText("Anlage S\xC3\xBC"
                                  "d");
                         press(Qt::Key_Tab);
                         press(Qt::Key_Down);
                         press(Qt::Key_Return);
                     }});
    // The first set chosen again from the drop-down list of the name box.
    menu('d', Qt::Key_P);
    steps.push_back({"the parameter dialog", dialogKeyed(parameterTitle), [] {
                         tabTo(104, Qt::ShiftModifier);
                         press(Qt::Key_Down, Qt::AltModifier);
                     }});
    steps.push_back(
        {"the drop-down list", [] { return QApplication::activePopupWidget() != nullptr; },
         [] {
             auto* box =
                 qobject_cast<QComboBox*>(PlatformWidget(GetDlgItem(GetParent(GetFocus()), 104)));
             ASSERT_NE(box, nullptr);
             QAbstractItemView* list = box->view();
             for (int i = 0;
                  i < 3 && list->currentIndex().data().toString() != QStringLiteral("Anlage Nord");
                  ++i)
                 QTest::keyClick(list, Qt::Key_Up);
             QTest::keyClick(list, Qt::Key_Return);
         }});
    steps.push_back({"the chosen set loaded",
                     [this] {
                         HWND dialog = keyedDialog();
                         return dialog != nullptr && itemText(dialog, 105) == "012" &&
                                IsDlgButtonChecked(dialog, 110) == 1;
                     },
                     [] { press(Qt::Key_Return); }});
    menu('d', Qt::Key_E);
    exchange("Konfiguration des Trivo21 f. die EIB-Seite");
    // Recabled: the PC-side adapter on COM2.
    menu('d', Qt::Key_K);
    steps.push_back({"the interface dialog", dialogKeyed(interfaceTitle), [] {
                         tabTo(101);
                         press(Qt::Key_Down);
                         press(Qt::Key_Return);
                     }});
    menu('d', Qt::Key_S);
    exchange("Senden zum Trivo21");
    menu('d', Qt::Key_B);

    ASSERT_EQ(createMainWindow(instanceHandle), 1);
    bool finished = runUntilQuit(60000);
    EXPECT_TRUE(finished) << "still waiting for " << (steps.empty() ? "-" : steps.front().waitsFor);
    EXPECT_TRUE(steps.empty());

    EXPECT_EQ(ends, (std::vector<std::string>{EibConfiguredText, ConnectedText}));
    EXPECT_EQ(profileValue("COM"), "COM2");
    EXPECT_EQ(profileValue("LOCAL_MSN"), "12");
    EXPECT_EQ(profileValue("CURRPAR"), "Anlage Nord");
    EXPECT_EQ(profileValue("Anlage Nord"), "X0 0 N012 M345 T10");
    EXPECT_EQ(profileValue("Anlage S\xFC"
                           "d"),
              "X0 0 N089 M777 T20");
    EXPECT_EQ(profileValue("ISDN_NR"), "012 345");
    EXPECT_NE(adapters.eibSide.received().find("AT$M=345\nATS27=0S59=1S28=0S96=32S99=0&w \n"),
              std::string::npos)
        << "the EIB side got the chosen set with its call-back mode";
    EXPECT_NE(adapters.pcSide.received().find("ATD012 345\n"), std::string::npos);
}

TEST_F(KeyboardCommissioning, AClickOnTheMainWindowAfterABarButtonLeavesTheKeysWithItsDialog)
{
    WriteProfileString("ZELK_REVUVODI", "COM", "COM1");
    WriteProfileString("ZELK_REVUVODI", "BAUD", "9600");
    WriteProfileString("ZELK_REVUVODI", "DISPSTYLE", "0");
    const std::string parameterTitle = "Parameter-Einstellungen ";
    int clicks = 0;
    QWidget* activeAfter = nullptr;
    int focusedAfter = 0;
    steps.push_back({"the main window", mainKeyed, [] {
                         // Two quick clicks on the second button of the large bar: the first
                         // opens the dialog, the second lands on the disabled main window.
                         for (int i = 0; i < 2; ++i)
                             QTest::mouseClick(PlatformWidget(mainWindow), Qt::LeftButton,
                                               Qt::NoModifier, QPoint(150, 50));
                     }});
    steps.push_back({"the parameter dialog", dialogKeyed(parameterTitle), [&clicks] {
                         ++clicks;
                         // The window manager activates the window clicked into.
                         PlatformWidget(mainWindow)->window()->activateWindow();
                     }});
    steps.push_back({"a moment", [] { return true; }, [] {}});
    steps.push_back({"the parameter dialog again", dialogKeyed(parameterTitle), [&] {
                         activeAfter = QApplication::activeWindow();
                         focusedAfter = focusId();
                         press(Qt::Key_Escape);
                     }});
    // No second dialog: the main window has the keys again, and the program ends.
    steps.push_back({"the main window again", mainKeyed,
                     [] { PostMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0); }});
    steps.push_back({"nothing", [] { return false; }, [] {}});
    ASSERT_EQ(createMainWindow(instanceHandle), 1);
    EXPECT_TRUE(runUntilQuit(20000)) << "still waiting for " << steps.front().waitsFor;
    EXPECT_EQ(clicks, 1) << "the dialog opened once";
    ASSERT_NE(activeAfter, nullptr);
    EXPECT_NE(activeAfter,
              PlatformWidget(mainWindow) ? PlatformWidget(mainWindow)->window() : nullptr);
    EXPECT_EQ(focusedAfter, 105) << "the keys still reach the dialog's first field";
    EXPECT_EQ(steps.size(), 1u) << "the dialog was closed by Escape";
    EXPECT_EQ(std::string(steps.front().waitsFor), "nothing");
}

} // namespace
