// SPDX-License-Identifier: MIT
// The interface configuration, parameter-set, about and help dialogs on the offscreen
// platform, driven with keys and clicks as a person would, each run modally by the
// program's own runner with the main window as owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "resources/resource_ids.h"
#include "settings/current_settings.h"
#include "settings/parameter_sets.h"
#include "settings/profile_store.h"
#include "test_files.h"
#include "ui/dialog_runners.h"
#include "ui/info_dialogs.h"
#include "ui/interface_dialog.h"
#include "ui/parameter_dialog.h"
#include "ui/program_handles.h"

namespace
{

// Runs the program's dialogs modally and checks what they show, what they write to the profile and
// what they leave in CurrentSettings. A test prepares both stores, fills steps and calls a runner,
// which blocks until the dialog ends. The dialog hook notices the window opening and starts the
// steps on timers inside that modal loop, where they read and operate the controls and normally
// end the dialog. Message boxes go to a second hook, which records them in boxes and answers at
// once. Before a test opens another dialog of its own it sets dialog back to nullptr, since
// otherwise no steps would start.
struct Box {
    std::string text, caption;
    UINT type;
    HWND owner;
};

// The steps may capture a test's locals by reference, because the runner returns to the test only
// after the dialog has ended. Many of those locals start with a value the expectation rejects,
// such as -1 or "-", so a step that never ran makes the test fail instead of passing by chance.
class DialogTest : public testing::Test
{
  protected:
    ScratchProfile profile{"revuvodi-dialogs"};
    std::vector<Box> boxes;
    // The answer to a yes/no question. With the default, the question asked before a set is
    // deleted is answered with yes; other boxes get IDOK.
    int boxAnswer = IDYES;
    // Steps run one after the other inside the dialog's modal loop; each gets the dialog.
    std::vector<std::function<void(HWND)>> steps;
    std::vector<HWND> opened; // every dialog shown, in order
    HWND dialog = nullptr;    // the first one

    static void SetUpTestSuite() { instanceHandle = PlatformInstance(); }

    void SetUp() override
    {
        // The settings are global, so they are reset here; otherwise a test would start with what
        // the one before it had chosen.
        CurrentSettings = CurrentSettingsRecord{};
        mainWindow = createOwnerWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        PlatformSetMessageBoxHook([this](HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
            // The texts are copied into strings, so the test can compare them after the dialog has
            // returned.
            boxes.push_back({text, caption, type, owner});
            return (type & MB_YESNO) == MB_YESNO ? boxAnswer : IDOK;
        });
        // A dialog opened from within the first one, such as the help, is only added to opened.
        // The steps already running go on and still receive the first dialog, so a step reaches
        // the inner one as opened[1].
        PlatformSetDialogHook([this](HWND shown) {
            opened.push_back(shown);
            if (dialog == nullptr) {
                dialog = shown;
                startSteps();
            }
        });
    }

    void TearDown() override
    {
        // Raising the number first makes a timer that is still pending fail its comparison. That
        // comparison reads only the static counter and the captured copy, so the timer does not
        // touch the fixture after it is gone. Both hooks capture this as well and are therefore
        // removed here.
        ++currentRun;
        PlatformSetDialogHook(nullptr);
        PlatformSetMessageBoxHook(nullptr);
        DestroyWindow(mainWindow);
    }

    bool leftOpen = false; // the steps did not end the dialog; it was cancelled after them
    // Every run of steps has its own number: a step still pending from an earlier run
    // (or test) does nothing.
    static inline int currentRun = 0;

    // Called from the dialog hook while the dialog is just being shown. The zero timer puts the
    // first step off until the event loop runs, so that the hook returns before anything operates
    // the controls.
    void startSteps()
    {
        int run = ++currentRun;
        QTimer::singleShot(0, [this, run] {
            if (run == currentRun)
                runSteps(0);
        });
    }

    // Runs one step and then schedules itself for the following one. The chain ends when the
    // dialog is gone or hidden, or when the steps are used up.
    void runSteps(std::size_t next)
    {
        // A step that ended the dialog stops the chain here, so the steps after it are skipped.
        // Tests use this: a last step that would record the dialog as still open does not run if
        // OK has closed it.
        if (!IsWindow(dialog) || !IsWindowVisible(dialog))
            return;
        // Without this cancel, a dialog that none of the steps ended would keep its modal loop
        // running and the test would hang. The flag lets a test tell this forced end from an end
        // by one of its own steps.
        if (next >= steps.size()) {
            leftOpen = true;
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // The next timer is set only after this call returns. A step that opened a modal dialog
        // directly would therefore block here until that dialog ended, and no later step could
        // close it.
        steps[next](dialog);
        // Timers and notifications of the step are handled before the next step.
        int run = currentRun;
        QTimer::singleShot(80, [this, next, run] {
            if (run == currentRun)
                runSteps(next + 1);
        });
    }

    static QWidget* widget(HWND dialog, int id) { return PlatformWidget(GetDlgItem(dialog, id)); }
    // Sends the message with an lParam of 0, which is enough for the list and combo box messages
    // used here; the result is the control's own answer, for example LB_ERR when nothing is
    // selected.
    static LRESULT item(HWND dialog, int id, UINT message, WPARAM wParam = 0)
    {
        return SendDlgItemMessage(dialog, id, message, wParam, 0);
    }
    static void key(HWND dialog, int id, Qt::Key k) { QTest::keyClick(widget(dialog, id), k); }
    // Sends real key events, so whatever the field does with single keys takes part, unlike with
    // SetDlgItemText. The text is added to what the field already holds; clearField comes first
    // where that matters.
    static void type(HWND dialog, int id, const char* utf8)
    {
        QWidget* field = widget(dialog, id);
        field->setFocus();
        QTest::keyClicks(field, QString::fromUtf8(utf8));
    }
    // Empties the field as a user would, by selecting everything with Ctrl+A and deleting it, so
    // that the field reports an edit.
    static void clearField(HWND dialog, int id)
    {
        QWidget* field = widget(dialog, id);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
    }
    static void click(HWND dialog, int id)
    {
        QTest::mouseClick(widget(dialog, id), Qt::LeftButton);
    }
    // Sends the key to the dialog window itself instead of a control, which is how the tests give
    // Return and Escape.
    static void press(HWND dialog, Qt::Key k) { QTest::keyClick(PlatformWidget(dialog), k); }
};

// ---- Interface configuration

TEST_F(DialogTest, InterfaceOpensWithoutPortAndStoresComOne)
{
    profile.write("LOCAL_MSN=7\r\n");
    CurrentSettings.baudRate = 0;
    copyField(CurrentSettings.localMsn, "7");
    // No port is stored, so the list shows COM1 at the top with nothing selected. Return must
    // still store COM1 and 9600, which means the item in view counts and not the selection.
    LRESULT selected = 0, top = -1, speedSelected = 0;
    std::string msn;
    steps = {[&](HWND d) {
                 selected = item(d, InterfaceControls::portList, LB_GETCURSEL);
                 top = item(d, InterfaceControls::portList, LB_GETTOPINDEX);
                 speedSelected = item(d, InterfaceControls::speedList, LB_GETCURSEL);
                 msn = itemText(d, InterfaceControls::msnField);
             },
             [](HWND d) { press(d, Qt::Key_Return); }};
    runInterfaceDialog();
    EXPECT_EQ(selected, LB_ERR) << "COM1 shown, not selected";
    EXPECT_EQ(top, 0);
    EXPECT_EQ(speedSelected, LB_ERR) << "an unread speed selects nothing";
    EXPECT_EQ(msn, "7");
    EXPECT_EQ(profileValue("COM"), "COM1");
    EXPECT_EQ(profileValue("BAUD"), "9600");
    EXPECT_STREQ(CurrentSettings.portName, "COM1");
}

TEST_F(DialogTest, InterfaceShowsTheStoredPortAndReplacesAnOddSpeed)
{
    copyField(CurrentSettings.portName, "COM3");
    // 4800 is not offered by the list, so nothing is selected and 9600 stays at the top. OK writes
    // that 9600 to the profile, while baudRate in CurrentSettings holds the 4800 read from the
    // text.
    copyField(CurrentSettings.baudText, "4800");
    LRESULT selected = 0, speedSelected = 0, speedTop = -1;
    steps = {[&](HWND d) {
                 selected = item(d, InterfaceControls::portList, LB_GETCURSEL);
                 speedSelected = item(d, InterfaceControls::speedList, LB_GETCURSEL);
                 speedTop = item(d, InterfaceControls::speedList, LB_GETTOPINDEX);
             },
             [](HWND d) { press(d, Qt::Key_Return); }};
    runInterfaceDialog();
    // List positions count from 0, so COM3 is item 2.
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(speedSelected, LB_ERR);
    EXPECT_EQ(speedTop, 0) << "still shows 9600";
    EXPECT_EQ(CurrentSettings.baudRate, 4800u);
    EXPECT_EQ(profileValue("COM"), "COM3");
    EXPECT_EQ(profileValue("BAUD"), "9600");
}

TEST_F(DialogTest, InterfaceStoresTheItemInViewAndTheDigitsTyped)
{
    copyField(CurrentSettings.portName, "COM1");
    copyField(CurrentSettings.baudText, "9600");
    steps = {[](HWND d) {
                 // Scroll one step down without clicking an item.
                 item(d, InterfaceControls::portList, LB_SETTOPINDEX, 1);
                 clearField(d, InterfaceControls::msnField);
                 // The blanks and the hyphen must not reach the number: "0 12-34" ends as 01234,
                 // with its leading zero kept.
                 type(d, InterfaceControls::msnField, "0 12-34");
             },
             [](HWND d) { click(d, IDOK); }};
    runInterfaceDialog();
    EXPECT_EQ(profileValue("COM"), "COM2");
    EXPECT_EQ(profileValue("LOCAL_MSN"), "01234");
    EXPECT_STREQ(CurrentSettings.localMsn, "01234");
}

TEST_F(DialogTest, InterfaceEscapeChangesNothingAndHelpIsOwnedByTheMainWindow)
{
    copyField(CurrentSettings.portName, "COM2");
    copyField(CurrentSettings.baudText, "9600");
    // "Hilfe" runs its own modal loop, so it is clicked from the event loop; the next steps
    // then run inside the help's loop.
    steps = {
        [](HWND d) { QTimer::singleShot(0, [d] { click(d, InterfaceControls::helpButton); }); },
        [this](HWND) {
            // The help is the second dialog shown, after the interface dialog. It is ended from
            // here with a posted cancel, so that its modal loop is over before the following step
            // uses the interface dialog.
            ASSERT_EQ(opened.size(), 2u);
            EXPECT_EQ(GetParent(opened[1]), mainWindow);
            PostMessage(opened[1], WM_COMMAND, IDCANCEL, 0);
        },
        [](HWND d) {
            // Scrolling to item 3 would store COM4 if OK were pressed. Escape must drop it: the
            // profile gets no COM entry and the settings keep COM2.
            item(d, InterfaceControls::portList, LB_SETTOPINDEX, 3);
            press(d, Qt::Key_Escape);
        }};
    runInterfaceDialog();
    EXPECT_EQ(profileValue("COM"), "<missing>");
    EXPECT_STREQ(CurrentSettings.portName, "COM2");
}

// A profile that the user made read-only: the interface dialog, the parameter dialog and the
// save at the end each write to it and are refused, said once on stderr with the file's path;
// the file keeps its bytes, mode and inode, and the program goes on with what was chosen.
TEST_F(DialogTest, ReadOnlyProfileKeepsItsBytesWhileTheChoicesHold)
{
    profile.write("COM=COM1\r\nBAUD=9600\r\nLOCAL_MSN=7\r\nCURRPAR=Alt\r\nPARA000=Alt\r\n"
                  "Alt=X1 1 N089 M12 T00\r\n");
    // The mode is changed after the profile has been written and before its state is noted, so
    // that the comparison at the end covers the read-only mode as well.
    ASSERT_EQ(chmod(profile.path.c_str(), 0444), 0);
    const PathSeen before = PathSeen::of(profile.path);
    copyField(CurrentSettings.portName, "COM1");
    copyField(CurrentSettings.baudText, "9600");
    copyField(CurrentSettings.currentSetName, "Alt");

    testing::internal::CaptureStderr();
    steps = {[](HWND d) { item(d, InterfaceControls::portList, LB_SETTOPINDEX, 1); },
             [](HWND d) { click(d, IDOK); }};
    runInterfaceDialog();
    EXPECT_FALSE(leftOpen);

    // Lets the hook take the parameter dialog as a new first dialog. If the old handle stayed, no
    // steps would start and nothing would end the dialog.
    dialog = nullptr;
    // The name has a step of its own, so that everything it sets off is over before the numbers
    // are typed into the fields.
    steps = {[](HWND d) {
                 clearField(d, ParameterControls::nameBox);
                 SetDlgItemText(d, ParameterControls::nameBox, "Neu");
             },
             [](HWND d) {
                 clearField(d, ParameterControls::areaField);
                 type(d, ParameterControls::areaField, "012");
                 clearField(d, ParameterControls::subscriberField);
                 type(d, ParameterControls::subscriberField, "345");
             },
             [](HWND d) { press(d, Qt::Key_Return); }};
    runParameterDialog();
    EXPECT_FALSE(leftOpen);
    saveSettings(mainWindow);
    const std::string said = testing::internal::GetCapturedStderr();

    for (const Box& box : boxes)
        ADD_FAILURE() << "message box: " << box.text;
    // Three writers are refused during the capture, yet only one line may appear, so a single line
    // break is expected in all of it.
    EXPECT_EQ(occurrences(said, "\n"), 1) << said;
    EXPECT_NE(said.find(profile.path), std::string::npos) << said;
    EXPECT_NE(said.find("schreibgesch\xC3\xBCtzt"), std::string::npos) << said;
    EXPECT_TRUE(PathSeen::of(profile.path) == before) << "bytes, mode and inode as they were";
    EXPECT_FALSE(PathSeen::of(profile.path + ".lock").exists);

    EXPECT_STREQ(CurrentSettings.portName, "COM2");
    EXPECT_STREQ(CurrentSettings.currentSetName, "Neu");
    EXPECT_STREQ(CurrentSettings.dialNumber, "012 345");
    EXPECT_EQ(profileValue("COM"), "COM2") << "reads give what was chosen while the program runs";
    // The steps leave both lists alone, so the two numbers after the X are taken from the settings
    // instead of being fixed. The rest follows from the typed 012 and 345 and from T00, the first
    // radio button with the MSN box unticked.
    EXPECT_EQ(profileValue("Neu"), std::string("X") + CurrentSettings.s27Choice + " " +
                                       CurrentSettings.s28Choice + " N012 M345 T00");
    // PARA000 already names Alt, so the new set takes the following entry.
    EXPECT_EQ(profileValue("PARA001"), "Neu");
}

// ---- Parameter sets

TEST_F(DialogTest, HelpFromTheParameterDialogIsOwnedByTheMainWindow)
{
    bool parameterStillEnabled = false;
    steps = {
        [](HWND d) { QTimer::singleShot(0, [d] { click(d, ParameterControls::helpButton); }); },
        [&](HWND d) {
            ASSERT_EQ(opened.size(), 2u);
            EXPECT_EQ(GetParent(opened[1]), mainWindow);
            // Read while the help is still open, since afterwards it would say nothing about
            // whether the help had disabled the dialog.
            parameterStillEnabled = IsWindowEnabled(d) != 0;
            PostMessage(opened[1], WM_COMMAND, IDOK, 0);
        },
        [](HWND d) { press(d, Qt::Key_Escape); }};
    runParameterDialog();
    EXPECT_TRUE(parameterStillEnabled) << "the help does not disable the parameter dialog";
    EXPECT_FALSE(leftOpen);
}

TEST_F(DialogTest, ParametersOpenWithoutCurrentSet)
{
    // The current name has no record of its own. The number fields stay empty and the two lists
    // fall back on the choices in the settings: s27Choice 3 puts the standby list at 3 and
    // s28Choice 2 puts the hang-up list at 2.
    profile.write("CURRPAR=Weg\r\n");
    copyField(CurrentSettings.s27Choice, "3");
    copyField(CurrentSettings.s28Choice, "2");
    std::string area = "-", subscriber = "-", name;
    UINT radio = 0, msnOff = 1;
    LRESULT hangUp = -1, standby = -1;
    steps = {[&](HWND d) {
                 area = itemText(d, ParameterControls::areaField);
                 subscriber = itemText(d, ParameterControls::subscriberField);
                 radio = IsDlgButtonChecked(d, ParameterControls::firstRadio);
                 msnOff = IsDlgButtonChecked(d, ParameterControls::msnOffBox);
                 hangUp = item(d, ParameterControls::hangUpList, LB_GETTOPINDEX);
                 standby = item(d, ParameterControls::standbyList, LB_GETTOPINDEX);
                 name = itemText(d, ParameterControls::nameBox);
             },
             [](HWND d) { press(d, Qt::Key_Escape); }};
    runParameterDialog();
    EXPECT_EQ(area, "");
    EXPECT_EQ(subscriber, "");
    EXPECT_EQ(radio, 1u);
    EXPECT_EQ(msnOff, 0u);
    EXPECT_EQ(hangUp, 2);
    EXPECT_EQ(standby, 3);
    EXPECT_EQ(name, "Weg");
}

TEST_F(DialogTest, TypingANameMakesEachTextCurrentAndCancelKeepsIt)
{
    profile.write("CURRPAR=A\r\nPARA000=A\r\nA=X1 1 N012 M345 T21\r\n");
    // Each key and each reading of CURRPAR is a separate step, because the dialog takes up the
    // typed text after a delay. Reading within the typing step could still find the name before
    // it.
    std::vector<std::string> written;
    std::string area;
    steps = {[](HWND d) { clearField(d, ParameterControls::nameBox); },
             [&](HWND) { written.push_back(profileValue("CURRPAR")); },
             [](HWND d) { type(d, ParameterControls::nameBox, "N"); },
             [&](HWND) { written.push_back(profileValue("CURRPAR")); },
             [](HWND d) { type(d, ParameterControls::nameBox, "e"); },
             [&](HWND) { written.push_back(profileValue("CURRPAR")); },
             [](HWND d) { type(d, ParameterControls::nameBox, "u"); },
             [&](HWND d) {
                 written.push_back(profileValue("CURRPAR"));
                 area = itemText(d, ParameterControls::areaField);
             },
             [](HWND d) { click(d, IDCANCEL); }};
    runParameterDialog();
    // The empty box names no set: it does not become current.
    EXPECT_EQ(written, (std::vector<std::string>{"A", "N", "Ne", "Neu"}));
    EXPECT_EQ(area, "012") << "the controls keep the set shown before";
    EXPECT_EQ(profileValue("CURRPAR"), "Neu");
    // The T21 of set A means mode 2 with the MSN off. The new name has no record, so neither value
    // may remain in the current settings, although the controls go on showing A's numbers.
    EXPECT_EQ(CurrentSettings.zeroPrefixMode, 0);
    EXPECT_EQ(CurrentSettings.msnOff, 0);
    EXPECT_EQ(profileValue("Neu"), "<missing>") << "nothing stored";
}

TEST_F(DialogTest, ChoosingASetFromTheListLoadsEveryControl)
{
    profile.write("CURRPAR=A\r\nPARA000=A\r\nPARA001=B\r\nA=X1 1 N012 M345 T00\r\n"
                  "B=X4 3 N089 M777 T21\r\n");
    std::string area, subscriber;
    UINT radio = 0, msnOff = 0;
    LRESULT hangUp = -1, standby = -1;
    steps = {[](HWND d) {
                 // Down in the closed box chooses the names of the sorted list in turn.
                 widget(d, ParameterControls::nameBox)->setFocus();
                 // The limit of three presses keeps the loop from running forever if B cannot be
                 // reached; the expectations then fail instead.
                 for (int i = 0; i < 3 && itemText(d, ParameterControls::nameBox) != "B"; ++i)
                     key(d, ParameterControls::nameBox, Qt::Key_Down);
             },
             [&](HWND d) {
                 area = itemText(d, ParameterControls::areaField);
                 subscriber = itemText(d, ParameterControls::subscriberField);
                 radio = IsDlgButtonChecked(d, ParameterControls::lastRadio);
                 msnOff = IsDlgButtonChecked(d, ParameterControls::msnOffBox);
                 hangUp = item(d, ParameterControls::hangUpList, LB_GETTOPINDEX);
                 standby = item(d, ParameterControls::standbyList, LB_GETTOPINDEX);
             },
             [](HWND d) { click(d, IDCANCEL); }};
    runParameterDialog();
    EXPECT_EQ(area, "089");
    EXPECT_EQ(subscriber, "777");
    EXPECT_EQ(radio, 1u);
    EXPECT_EQ(msnOff, 1u);
    // The record "X4 3 N089 M777 T21" is split as follows: 4 is the standby position and gives an
    // S27 value of 180, 3 is the hang-up position and gives an S28 value of 3. In T21 the 2 picks
    // the last radio button and the 1 ticks the MSN box.
    EXPECT_EQ(hangUp, 3);
    EXPECT_EQ(standby, 4);
    EXPECT_EQ(profileValue("CURRPAR"), "B");
    EXPECT_STREQ(CurrentSettings.dialNumber, "089 777");
    EXPECT_EQ(CurrentSettings.s27Value, 180);
    EXPECT_EQ(CurrentSettings.s28Value, 3);
}

TEST_F(DialogTest, OkStoresTheNumbersAsTypedAndTheDialNumberAsDigits)
{
    profile.write("CURRPAR=\r\n");
    steps = {[](HWND d) {
                 clearField(d, ParameterControls::nameBox);
                 // Text passed to SetDlgItemText is in Windows-1252, where \xFC is the letter ü,
                 // and the profile holds the name in the same bytes.
                 SetDlgItemText(d, ParameterControls::nameBox, "B\xFCro");
             },
             [](HWND d) {
                 type(d, ParameterControls::areaField, "(012)");
                 type(d, ParameterControls::subscriberField,
                      "12 - 34"); // blanks are dropped as they are typed
                 click(d, ParameterControls::middleRadio);
                 click(d, ParameterControls::msnOffBox);
                 item(d, ParameterControls::hangUpList, LB_SETTOPINDEX, 4);
                 item(d, ParameterControls::standbyList, LB_SETTOPINDEX, 6);
             },
             [](HWND d) { press(d, Qt::Key_Return); }};
    runParameterDialog();
    EXPECT_FALSE(leftOpen);
    for (const Box& box : boxes)
        ADD_FAILURE() << "message box: " << box.text;
    // The record keeps the brackets and the hyphen but not the blanks, while the dial number below
    // keeps only the digits, with one blank between area and subscriber. Positions 6 and 4 of the
    // lists come first, and T11 stands for the middle radio button with the MSN box ticked.
    EXPECT_EQ(profileValue("B\xFCro"), "X6 4 N(012) M12-34 T11");
    EXPECT_EQ(profileValue("PARA000"), "B\xFCro");
    EXPECT_EQ(profileValue("CURRPAR"), "B\xFCro");
    EXPECT_STREQ(CurrentSettings.dialNumber, "012 1234");
    EXPECT_EQ(CurrentSettings.s27Value, 255);
    EXPECT_EQ(CurrentSettings.s28Value, 6);
    EXPECT_EQ(CurrentSettings.zeroPrefixMode, 1);
    EXPECT_EQ(CurrentSettings.msnOff, 1);
}

TEST_F(DialogTest, OkWithoutSubscriberNumberRefusesAndStoresNothing)
{
    profile.write("CURRPAR=A\r\n");
    bool stillOpen = false;
    steps = {[](HWND d) {
                 // Both clicks fit into one step because the message box hook returns at once, so
                 // the refusal does not block. The last radio button makes it visible that the
                 // mode is taken over even though OK is refused.
                 click(d, ParameterControls::lastRadio);
                 click(d, IDOK);
             },
             [&](HWND d) {
                 stillOpen = IsWindowVisible(d) != 0;
                 click(d, IDCANCEL);
             }};
    runParameterDialog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, MissingNumberText);
    EXPECT_EQ(boxes[0].caption, "Fehler");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONHAND);
    EXPECT_EQ(boxes[0].owner, mainWindow);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(profileValue("A"), "<missing>");
    EXPECT_EQ(CurrentSettings.zeroPrefixMode, 2) << "the choices are taken before the check";
}

TEST_F(DialogTest, DeletingTheCurrentSetAndReopening)
{
    profile.write("CURRPAR=A\r\nPARA000=A\r\nA=X1 1 N012 M345 T21\r\n");
    LRESULT left = -1;
    std::string name = "-";
    steps = {[](HWND d) { click(d, ParameterControls::deleteButton); },
             [&](HWND d) {
                 left = item(d, ParameterControls::nameBox, CB_GETCOUNT);
                 name = itemText(d, ParameterControls::nameBox);
                 click(d, IDCANCEL);
             }};
    runParameterDialog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, DeleteQuestionText);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(profileValue("A"), "<missing>");
    // Deleting removes the record but leaves CURRPAR as it was. The second run below therefore
    // opens with a current name that has no record, and must show empty fields and the first radio
    // button.
    EXPECT_EQ(profileValue("CURRPAR"), "A");
    EXPECT_STREQ(CurrentSettings.dialNumber, "012 345") << "the current values stay";

    dialog = nullptr;
    opened.clear();
    std::string area = "-";
    UINT radio = 0;
    steps = {[&](HWND d) {
                 area = itemText(d, ParameterControls::areaField);
                 radio = IsDlgButtonChecked(d, ParameterControls::firstRadio);
             },
             [](HWND d) { press(d, Qt::Key_Escape); }};
    runParameterDialog();
    EXPECT_EQ(area, "");
    EXPECT_EQ(radio, 1u);
    EXPECT_EQ(CurrentSettings.zeroPrefixMode, 0);
    EXPECT_EQ(CurrentSettings.msnOff, 0);
}

// Every name goes through the dialog as a user would give it (typed or pasted into the name
// box, then OK): it is stored under the name the profile sees, reusing that name's entry, or
// refused with the reason, and then neither the tick after the typing nor OK wrote a byte.
TEST_F(DialogTest, NamesAreStoredAsTheProfileSeesThemOrRefused)
{
    // The whole file as it must look before each name, with two sets whose names can be matched.
    // The section line is part of it because the comparisons are made on the complete bytes.
    const std::string seed = "[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nCURRPAR=Test\r\n"
                             "PARA000=Test\r\nPARA001=B\xFCro\r\nTest=X1 1 N01 M111 T00\r\n"
                             "B\xFCro=X2 2 N02 M222 T00\r\n";
    const std::string record = "X0 0 N9 M345 T00";
    // The profile after storing under seen: in the entry of slot 0 (Test), 1 (Büro) or a new
    // one.
    auto stored = [&](const std::string& seen, int slot) {
        // A name that matches an existing set replaces the spelling in CURRPAR and in its PARA
        // entry, but the record's key keeps its old spelling. Typing "test" thus gives
        // CURRPAR=test and PARA000=test, followed by Test=X0 0 N9 M345 T00. A new name leaves both
        // sets alone and adds PARA002 and its record at the end.
        std::string bytes = "[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nCURRPAR=" + seen + "\r\n";
        bytes += "PARA000=" + (slot == 0 ? seen : "Test") + "\r\n";
        bytes += "PARA001=" + (slot == 1 ? seen : "B\xFCro") + "\r\n";
        bytes += "Test=" + (slot == 0 ? record : "X1 1 N01 M111 T00") + "\r\n";
        bytes += "B\xFCro=" + (slot == 1 ? record : "X2 2 N02 M222 T00") + "\r\n";
        if (slot == 2)
            bytes += "PARA002=" + seen + "\r\n" + seen + "=" + record + "\r\n";
        return bytes;
    };
    struct NameCase {
        std::string typed;   // UTF-8, as it reaches the box
        const char* refusal; // nullptr: stored
        std::string seen;    // Windows-1252: the name stored
        // Which entry is reused, as stored() counts them. Refused names carry -1, which is not
        // used, as their profile must equal the seed.
        int slot;
    };
    std::vector<NameCase> cases = {
        {"test", nullptr, "test", 0},
        {"  Test\t", nullptr, "Test", 0},
        {"\tb\xC3\xBCro ", nullptr, "b\xFCro", 1},
        {"B\xC3\x9CRO", nullptr, "B\xDCRO", 1},
        {"Neu", nullptr, "Neu", 2},
        {"\xE2\x82\xAC uro", nullptr, "\x80 uro", 2},
        {"Para12", nullptr, "Para12", 2},
        {"PARA00", nullptr, "PARA00", 2},
        {"COMX", nullptr, "COMX", 2},
        {std::string(99, 'N'), nullptr, std::string(99, 'N'), 2},
        {std::string(100, 'M'), nullptr, std::string(99, 'M'), 2}, // the box holds 99
        {"", BadSetNameText, "", -1},
        {"   ", BadSetNameText, "", -1},
        {"\t \t", BadSetNameText, "", -1},
        {"a=b", BadSetNameText, "", -1},
        {" =", BadSetNameText, "", -1},
        {"[x", BadSetNameText, "", -1},
        {" [x", BadSetNameText, "", -1},
        {";x", BadSetNameText, "", -1},
        {"\t;x", BadSetNameText, "", -1},
        {"a\nb", LineBreakSetNameText, "", -1},
        {"a\r\nb", LineBreakSetNameText, "", -1},
        {"Test\r", LineBreakSetNameText, "", -1},
        {"Haus \xF0\x9F\x8F\xA0", UnwritableSetNameText, "", -1},
        {"\xE6\xB8\xAC\xE8\xA9\xA6", UnwritableSetNameText, "", -1},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         UnwritableSetNameText, "", -1},
    };
    const char* fixedKeys[] = {"DISPSTYLE", "STYLE",     "SIZE",    "S27",     "S28",
                               "ISDN_NR",   "LOCAL_MSN", "COM",     "BAUD",    "CURRPAR",
                               "PARA000",   "para001",   "PARA999", "Para1234"};
    const char* pads[][2] = {{" ", ""}, {"", " "}, {"", "\t"}, {"\t", " "}};
    int n = 0;
    // The program's own keys may not become set names, whatever their case and the blanks around
    // them. The padding changes from key to key: DISPSTYLE gets a leading blank, STYLE a trailing
    // one, SIZE a trailing tab and S27 a tab before and a blank after; then it starts again.
    // Para1234 is refused, while Para12 and PARA00 are stored in the cases above.
    for (const char* key : fixedKeys) {
        const char* const* pad = pads[n++ % 4];
        cases.push_back({std::string(pad[0]) + key + pad[1], ReservedSetNameText, "", -1});
    }

    for (const NameCase& c : cases) {
        SCOPED_TRACE("name <" + c.typed + ">");
        // The section line is cut off because write() puts it in front itself; the file then
        // equals the seed.
        profile.write(seed.substr(std::strlen("[ZELK_REVUVODI]\r\n")));
        CurrentSettings = CurrentSettingsRecord{};
        boxes.clear();
        dialog = nullptr;
        leftOpen = false;
        std::string areaAfterTyping = "-";
        bool openAfterOk = false;
        steps = {[&](HWND d) {
                     // As a paste would: the text, then the edit notification.
                     QLineEdit* field =
                         static_cast<QComboBox*>(widget(d, ParameterControls::nameBox))->lineEdit();
                     field->setText(QString::fromUtf8(c.typed.c_str()));
                     // In Qt, setText raises no textEdited signal of its own, so without this line
                     // the dialog would not learn that the name had been edited.
                     emit field->textEdited(field->text());
                 },
                 [&](HWND d) {
                     // Read before the field is overwritten. For a refused name it must still be
                     // 01, the area number of Test.
                     areaAfterTyping = itemText(d, ParameterControls::areaField);
                     SetDlgItemText(d, ParameterControls::areaField, "9");
                     SetDlgItemText(d, ParameterControls::subscriberField, "345");
                     // A name that matches a set may have loaded that set's positions, such as 2
                     // and 2 for Büro. Setting both lists to 0 makes each stored case end with the
                     // same record.
                     item(d, ParameterControls::hangUpList, LB_SETTOPINDEX, 0);
                     item(d, ParameterControls::standbyList, LB_SETTOPINDEX, 0);
                 },
                 [](HWND d) { click(d, IDOK); },
                 [&](HWND d) {
                     // When OK stored the set, the dialog is gone and this step is skipped, so the
                     // flag stays false. After a refusal it turns true and the dialog still has to
                     // be cancelled.
                     openAfterOk = IsWindowVisible(d) != 0;
                     click(d, IDCANCEL);
                 }};
        runParameterDialog();
        if (c.refusal == nullptr) {
            for (const Box& box : boxes)
                ADD_FAILURE() << "message box: " << box.text;
            EXPECT_FALSE(openAfterOk);
            EXPECT_EQ(readAll(profile.path), stored(c.seen, c.slot));
            EXPECT_STREQ(CurrentSettings.currentSetName, c.seen.c_str());
        } else {
            // Exactly one box also shows that the typing alone raised none; the refusal comes with
            // OK.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.refusal);
            EXPECT_EQ(boxes[0].caption, "Fehler");
            EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONHAND);
            EXPECT_TRUE(openAfterOk);
            EXPECT_EQ(areaAfterTyping, "01") << "the typed name loaded nothing";
            EXPECT_EQ(readAll(profile.path), seed);
            EXPECT_STREQ(CurrentSettings.currentSetName, "Test");
        }
    }
}

// "Löschen" removes the set the name means, with every spelling of it in the list; a name
// that is no set's is refused before anything is asked.
TEST_F(DialogTest, DeletingTakesTheNameAsTheProfileSeesIt)
{
    profile.write("BAUD=9600\r\nCURRPAR=Test\r\nPARA000=Test\r\nPARA001=TEST\r\nPARA002=Haus\r\n"
                  "Test=X1 1 N01 M111 T00\r\nHaus=X2 2 N02 M222 T00\r\n");
    // Read back from the file instead of repeating the text, so that it includes the section line
    // added by write().
    const std::string before = readAll(profile.path);
    LRESULT left = -1;
    steps = {[](HWND d) { SetDlgItemText(d, ParameterControls::nameBox, " BAUD"); },
             [](HWND d) { click(d, ParameterControls::deleteButton); },
             [](HWND d) { SetDlgItemText(d, ParameterControls::nameBox, " test\t"); },
             [](HWND d) { click(d, ParameterControls::deleteButton); },
             [&](HWND d) {
                 left = item(d, ParameterControls::nameBox, CB_GETCOUNT);
                 click(d, IDCANCEL);
             }};
    runParameterDialog();
    ASSERT_EQ(boxes.size(), 2u);
    // With its blank removed, " BAUD" is a reserved key. It is refused without a question, so the
    // BAUD entry is not deleted as if it were a set.
    EXPECT_EQ(boxes[0].text, ReservedSetNameText);
    EXPECT_EQ(boxes[1].text, DeleteQuestionText);
    EXPECT_EQ(left, 1) << "Test and TEST went, Haus stays";
    std::string expected = before;
    // Only the record line leaves the file. CURRPAR and the entries PARA000 and PARA001 keep their
    // text, although both spellings are gone from the list.
    expected.erase(expected.find("Test=X1"), std::strlen("Test=X1 1 N01 M111 T00\r\n"));
    EXPECT_EQ(readAll(profile.path), expected);
}

// ---- About and help

TEST_F(DialogTest, InfoDialogsEndWithOneWhateverEndsThem)
{
    struct InfoCase {
        const char* name;
        std::function<void(HWND)> end;
    };
    const InfoCase cases[] = {
        {"About", [](HWND d) { press(d, Qt::Key_Escape); }},
        {"About", [](HWND d) { click(d, LogoPicture); }}, // the logo
        {"About", [](HWND d) { press(d, Qt::Key_Return); }},
        {"Hilfe", [](HWND d) { press(d, Qt::Key_Escape); }},
        {"Hilfe", [](HWND d) { click(d, IDOK); }},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialog = nullptr;
        leftOpen = false;
        steps = {c.end};
        EXPECT_EQ(DialogBox(instanceHandle, c.name, mainWindow, infoDialogProc), 1);
        // The result alone proves little here, since the forced cancel after the last step would
        // end an info dialog with 1 too. The flag shows that the key or click itself did it.
        EXPECT_FALSE(leftOpen) << "ended by its own step";
    }
}

TEST_F(DialogTest, LogoIsDrawnIntoTheOwnerDrawnButton)
{
    DWORD centre = 0;
    int before = -1, after = -1;
    steps = {[&](HWND d) {
        HWND logo = GetDlgItem(d, LogoPicture);
        RECT area;
        GetClientRect(logo, &area);
        centre = PlatformSurfacePixel(logo, (area.right - area.left) / 2, 8);
        // A focus change alone draws nothing and releases what it loaded.
        before = PlatformLiveGdiObjects();
        // A hand-made draw request that reports only a focus change. It is sent, not posted, so
        // the dialog has dealt with it before the objects are counted again.
        DRAWITEMSTRUCT request{};
        request.CtlType = ODT_BUTTON;
        request.CtlID = LogoPicture;
        request.itemAction = ODA_FOCUS;
        request.hwndItem = logo;
        SendMessage(d, WM_DRAWITEM, LogoPicture, reinterpret_cast<LPARAM>(&request));
        after = PlatformLiveGdiObjects();
        press(d, Qt::Key_Escape);
    }};
    runAboutDialog();
    ASSERT_GE(before, 0) << "the step ran";
    // Grey would be the bare button face. The 0 excluded below is also the variable's starting
    // value.
    EXPECT_NE(centre, 0xC0C0C0u) << "the logo covers the button face";
    EXPECT_NE(centre, 0u);
    EXPECT_EQ(before, after);
}

TEST_F(DialogTest, EscapeGivesTwoInTheSettingsDialogsAndOneInTheInfoDialogs)
{
    struct ResultCase {
        const char* name;
        DLGPROC procedure;
        // The value DialogBox returns after Escape: 2 equals IDCANCEL, whereas the info dialogs
        // return 1 however they are ended.
        int expected;
    };
    const ResultCase cases[] = {
        {"Konfiguration", interfaceDialogProc, 2},
        {"Parameter", parameterDialogProc, 2},
        {"About", infoDialogProc, 1},
        {"Hilfe", infoDialogProc, 1},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialog = nullptr;
        steps = {[](HWND d) { press(d, Qt::Key_Escape); }};
        int result = DialogBox(instanceHandle, c.name, mainWindow, c.procedure);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(DialogTest, ScreenshotsOfEveryDialog)
{
    profile.write("CURRPAR=B\xFCro\r\nPARA000=B\xFCro\r\nB\xFCro=X1 2 N012 M345 T10\r\n");
    copyField(CurrentSettings.portName, "COM2");
    copyField(CurrentSettings.baudText, "9600");
    copyField(CurrentSettings.localMsn, "12");
    struct Shot {
        void (*run)();
        const char* file;
    };
    const Shot shots[] = {{runInterfaceDialog, "dialog-konfiguration.png"},
                          {runParameterDialog, "dialog-parameter.png"},
                          {runAboutDialog, "dialog-about.png"},
                          {runHelpDialog, "dialog-hilfe.png"}};
    for (const Shot& shot : shots) {
        dialog = nullptr;
        std::string path = screenshotPath(shot.file);
        // The picture is only saved, not compared with another one. It is taken in a step before
        // Escape because the dialog has to be open for it.
        steps = {[path](HWND d) { EXPECT_TRUE(PlatformSaveScreenshot(d, path.c_str())); },
                 [](HWND d) { press(d, Qt::Key_Escape); }};
        shot.run();
    }
}

} // namespace
