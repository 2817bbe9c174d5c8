// SPDX-License-Identifier: MIT
// The protocol in the window: the menu item last under the first menu, the dialog with every
// set and its latest outcome, printing through the print dialog and saving through the save
// dialog (both answered through the platform's hooks), and what it says when there is nothing
// to print or the file cannot be written.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/resource.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program/protocol_dialog.h"
#include "resources/resource_ids.h"
#include "settings/current_settings.h"
#include "tests/protocol_fixture.h"
#include "ui/main_window.h"
#include "ui/program_handles.h"

namespace
{

namespace fs = std::filesystem;
using namespace ProtocolControls;

// One message box as the hook received it, kept so that text, caption and owner can be checked
// after the dialog has closed.
struct Box {
    std::string text, caption;
    HWND owner;
};

class ProtocolDialog : public ProtocolHistory
{
  protected:
    std::vector<Box> boxes;
    std::vector<std::function<void(HWND)>> steps;
    // Holds the first dialog shown and keeps the handle after closing. The tests rely on that when
    // they ask IsWindow whether it is gone and when they compare it with the owner of a box.
    HWND dialog = nullptr;
    int printAsked = 0;
    std::string printInto; // the print dialog's answer: print into this PDF file; "" cancels
    int saveAsked = 0;
    std::string proposed;
    std::string saveAs; // the save dialog's answer; "" cancels

    static void SetUpTestSuite()
    {
        // This function hides the one of the base class, so it has to call it; otherwise the time
        // zone would not be set to UTC and the times expected in the overview would not match.
        ProtocolHistory::SetUpTestSuite();
        instanceHandle = PlatformInstance();
        registerMainClass(instanceHandle);
    }

    void SetUp() override
    {
        ProtocolHistory::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the window would be created although the profile and the history are not set up.
        if (HasFatalFailure())
            return;
        // The settings are a global that outlives a test, so each test starts from an empty record
        // before the window is created.
        CurrentSettings = CurrentSettingsRecord{};
        ASSERT_EQ(createMainWindow(instanceHandle), 1);
        PlatformProcessEvents(50); // the port check it posts finds the port set up
        // Installed after the window has started up, so boxes holds what the test itself provokes.
        // The answer is IDOK, so no box waits for a user.
        PlatformSetMessageBoxHook([this](HWND owner, LPCSTR text, LPCSTR caption, UINT) {
            boxes.push_back({text, caption, owner});
            return IDOK;
        });
        // The hook reads printInto when the dialog asks, not when it is installed, so a test or a
        // step can still change the answer. An empty name returns false, which stands for Cancel.
        PlatformSetPrintDialogHook([this](HWND, std::string* file) {
            ++printAsked;
            *file = printInto;
            return !printInto.empty();
        });
        // Answers like the print hook, and also keeps the proposed file name so that a test can
        // check it.
        PlatformSetSaveFileHook([this](HWND, const std::string& name, std::string* path) {
            ++saveAsked;
            proposed = name;
            *path = saveAs;
            return !saveAs.empty();
        });
        PlatformSetDialogHook([this](HWND shown) {
            // Later dialogs do not start the steps a second time. The zero timer leaves the hook
            // first, so the first step runs from the event loop once the dialog is up.
            if (dialog == nullptr) {
                dialog = shown;
                QTimer::singleShot(0, [this] { runSteps(0); });
            }
        });
    }

    void TearDown() override
    {
        // The hooks hold a pointer to this fixture, so they are taken out before it is destroyed.
        PlatformSetDialogHook(nullptr);
        PlatformSetMessageBoxHook(nullptr);
        PlatformSetPrintDialogHook(nullptr);
        PlatformSetSaveFileHook(nullptr);
        // The window goes before the base class resets the history path and deletes the folder
        // with the history in it.
        destroyMainWindow(mainWindow);
        ProtocolHistory::TearDown();
    }

    // Each step runs inside the dialog's modal loop; after the last the dialog is closed
    // with Escape.
    void runSteps(std::size_t next)
    {
        // A step may have closed the dialog itself; the remaining steps then have no window to
        // work on and the chain ends here.
        if (!IsWindow(dialog))
            return;
        // With one step, runSteps(0) runs it and runSteps(1) gets here and sends Escape. Without
        // that key the modal loop would go on and openFromTheMenu would not return.
        if (next >= steps.size()) {
            QTest::keyClick(PlatformWidget(dialog), Qt::Key_Escape);
            return;
        }
        steps[next](dialog);
        // The next step is scheduled after this one has returned, so steps do not overlap even
        // when one of them opens a box or another dialog.
        QTimer::singleShot(50, [this, next] { runSteps(next + 1); });
    }

    // The dialog as the menu item opens it.
    void openFromTheMenu() { SendMessage(mainWindow, WM_COMMAND, IDM_PROTOCOL, 0); }

    static std::string text(HWND d, int id)
    {
        char buffer[4096];
        GetDlgItemText(d, id, buffer, sizeof buffer);
        return buffer;
    }
    // Writes the name as text instead of selecting an entry, which lets a test enter a set that
    // the list does not contain.
    static void choose(HWND d, const char* name) { SetDlgItemText(d, setBox, name); }
    static void click(HWND d, int id)
    {
        QTest::mouseClick(PlatformWidget(GetDlgItem(d, id)), Qt::LeftButton);
    }
};

TEST_F(ProtocolDialog, ShowsEverySetWithItsLatestOutcome)
{
    // Filled inside the step and checked afterwards, because the controls no longer exist once
    // openFromTheMenu returns. The captures by reference hold because that call lasts as long as
    // the dialog.
    std::string chosen, overview;
    LRESULT names = 0;
    steps = {[&](HWND d) {
        chosen = text(d, setBox);
        overview = text(d, overviewField);
        names = SendDlgItemMessage(d, setBox, CB_GETCOUNT, 0, 0);
        EXPECT_TRUE(PlatformSaveScreenshot(d, screenshotPath("dialog-protokoll.png").c_str()));
    }};
    openFromTheMenu();
    ASSERT_NE(dialog, nullptr) << "the menu command opens the dialog";
    EXPECT_FALSE(IsWindow(dialog)) << "Escape closes it";
    EXPECT_EQ(chosen, "Schule Nord") << "the current set is chosen";
    EXPECT_EQ(names, 3) << "the profile's sets and one that only the history knows";
    // The lines but the last keep their \r, since the text is parted at \n. "Schule Nord" shows
    // 10:01:00, the time of its later exchange on the PC side, not the 10:00:00 of its EIB side.
    // The byte \x96 is the dash in Windows-1252.
    EXPECT_EQ(lines(overview),
              (std::vector<std::string>{
                  "Schule Nord \x96 Inbetriebnahme abgeschlossen (25.12.2026 10:01:00)\r",
                  "Beispiel \x96 noch kein Vorgang\r",
                  "Altbau \x96 EIB-Seite: Trivo21 konnte nicht konfiguriert werden (25.12.2026 "
                  "10:02:00)"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProtocolDialog, SavesAndPrintsTheChosenSet)
{
    const std::string saved = folder + "/gespeichert.pdf";
    const std::string printed = folder + "/gedruckt.pdf";
    saveAs = saved;
    printInto = printed;
    // Neither step chooses a set, so both buttons work on the one that the dialog has preselected.
    steps = {[](HWND d) { click(d, pdfButton); }, [](HWND d) { click(d, printButton); }};
    openFromTheMenu();
    EXPECT_EQ(saveAsked, 1);
    EXPECT_EQ(proposed, "Inbetriebnahmeprotokoll Schule Nord.pdf");
    EXPECT_EQ(printAsked, 1);
    for (const std::string& pdf : {saved, printed}) {
        const std::string read = pdfText(pdf);
        EXPECT_NE(read.find("Inbetriebnahmeprotokoll"), std::string::npos) << pdf;
        EXPECT_NE(read.find("Schule Nord"), std::string::npos) << pdf;
        EXPECT_NE(read.find("Inbetriebnahme abgeschlossen"), std::string::npos) << pdf;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProtocolDialog, SaysWhyThereIsNothingToPrintOrSave)
{
    const std::string nowhere = folder + "/kein/Ordner/p.pdf";
    // A usable answer on purpose: if the print dialog were asked after all, this file could
    // appear, and the last check of the test would find it.
    printInto = folder + "/nie.pdf";
    // Five steps lead to four boxes: printing and saving "Beispiel" give one each, the unknown
    // name the third, and the folder that does not exist the fourth. The cancelled save adds none.
    // The save dialog is asked in the last two steps alone, hence saveAsked is 2.
    steps = {
        [](HWND d) {
            choose(d, "Beispiel");
            click(d, printButton);
        },
        [](HWND d) { click(d, pdfButton); },
        [](HWND d) {
            choose(d, "Gibt es nicht");
            click(d, pdfButton);
        },
        [&](HWND d) {
            choose(d, "Schule Nord");
            saveAs = nowhere;
            click(d, pdfButton);
        },
        [&](HWND d) {
            saveAs.clear(); // the user cancels the save dialog: nothing is said
            click(d, pdfButton);
        },
    };
    openFromTheMenu();
    EXPECT_EQ(printAsked, 0) << "no printer is asked for when there is nothing to print";
    EXPECT_EQ(saveAsked, 2) << "nor a file";
    // Has to be fatal, because the checks below index the boxes up to 3.
    ASSERT_EQ(boxes.size(), 4u);
    // The literal is split after \x84 because the B and e of "Beispiel" are hex digits and would
    // be read as part of the escape. "\x84Gibt" below needs no split, as G is not one.
    const char noExchange[] = "F\xFCr die Konfiguration \x84"
                              "Beispiel\x93 ist noch kein Vorgang aufgezeichnet.";
    EXPECT_EQ(boxes[0].text, noExchange);
    EXPECT_EQ(boxes[1].text, noExchange);
    EXPECT_EQ(boxes[2].text, "Die Konfiguration \x84Gibt es nicht\x93 gibt es nicht.");
    EXPECT_EQ(boxes[3].text, "Das Protokoll kann nicht nach " + nowhere + " geschrieben werden.");
    for (const Box& box : boxes) {
        EXPECT_EQ(box.caption, "Fehler");
        EXPECT_EQ(box.owner, dialog) << "owned by the dialog";
    }
    EXPECT_FALSE(fs::exists(folder + "/nie.pdf"));
}

} // namespace
