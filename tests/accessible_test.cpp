// SPDX-License-Identifier: MIT
// What a screen reader finds in the windows: the accessible tree of the main window and of
// every dialog, with roles, names, states, the focused object, the gauge's value and the
// press action of the painted buttons.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "exchange_fixture.h"
#include "link/progress_gauge.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "settings/current_settings.h"
#include "ui/button_bar.h"
#include "ui/dialog_runners.h"
#include "ui/info_dialogs.h"
#include "ui/interface_dialog.h"
#include "ui/main_window.h"
#include "ui/parameter_dialog.h"
#include "ui/program_handles.h"

namespace
{

// Reads the program's windows through Qt's accessibility interface, as a screen reader would, and
// compares what it finds with literal expectations. The tests create the real windows and dialogs,
// fetch controls by id, turn each HWND into its widget and that into an accessible node here (null
// if there is no widget), and then check role, name, state, relations and value. Profile text and
// CurrentSettings have to be set before a window is created. The settings, the held button and the
// main window are globals, so the first fixture resets them for each test.
QAccessibleInterface* accessibleOf(HWND window)
{
    QWidget* widget = PlatformWidget(window);
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

// The marker for a missing node lets a failed comparison print what went wrong instead of crashing
// on a null pointer.
std::string nameOf(QAccessibleInterface* node)
{
    return node ? node->text(QAccessible::Name).toStdString() : "<none>";
}

// Null children stay in the list, so that a caller can report or skip them; node itself must not
// be null.
std::vector<QAccessibleInterface*> childrenOf(QAccessibleInterface* node)
{
    std::vector<QAccessibleInterface*> children;
    for (int i = 0; i < node->childCount(); ++i)
        children.push_back(node->child(i));
    return children;
}

// A profile of its own for each test, and the interface every later query reuses.
class Accessible : public testing::Test
{
  protected:
    // A plain member is enough for this, since googletest builds a new fixture object for each
    // test.
    ScratchProfile profile{"revuvodi-accessible"};

    // Runs once before the first test of the suite; the tests share the activated accessibility
    // and the registered window class.
    static void SetUpTestSuite()
    {
        QAccessible::setActive(true); // as with a screen reader: events are sent too
        instanceHandle = PlatformInstance();
        registerMainClass(instanceHandle);
    }

    // Without this, one test's settings or held button would carry over into the next, and
    // TearDown could meet the window of an earlier test.
    void SetUp() override
    {
        CurrentSettings = CurrentSettingsRecord{};
        pressedButton = 0;
        mainWindow = nullptr;
    }

    // Runs after a failed ASSERT as well, and also for tests that destroyed their main window
    // themselves or never made one. The hook has to go because a test may have set one that refers
    // to its local variables.
    void TearDown() override
    {
        destroyMainWindow(mainWindow);
        PlatformSetDialogHook(nullptr);
    }

    // Port and speed are the same for all tests. section is appended as it stands, so each of its
    // lines needs its own "\r\n".
    void writeProfile(const std::string& section)
    {
        profile.write("COM=COM1\r\nBAUD=9600\r\n" + section);
    }
};

struct ControlCase {
    int id;
    QAccessible::Role role;
    const char* name; // UTF-8
    // With 0 the dialog test demands that the control has no label relation at all.
    int label = 0;    // the control that labels it
};

// What one dialog must show once it is created. The ids count only within their own dialog, so the
// same number can mean different controls in two rows.
struct DialogCase {
    const char* templateName;
    DLGPROC procedure;
    const char* caption;
    // The id of the control that must have the keyboard focus right after creation.
    int focused;
    std::vector<ControlCase> controls;
    std::vector<int> hidden; // decorations left out of the tree
};

// Looks for to among the relations that from reports. With Label, to is the label of from; with
// Labelled, from is the label of to. Each side reports its own relations, so a full check asks in
// both directions.
bool relates(QAccessibleInterface* from, QAccessibleInterface* to, QAccessible::Relation kind)
{
    for (const auto& relation : from->relations(kind))
        if (relation.first == to && relation.second == kind)
            return true;
    return false;
}

// In bar order from the left: the index is also the button's place, so BarNames[1] belongs to the
// button that starts at x = size.
const char* const BarNames[] = {
    "Konfiguration",
    "Parameter",
    "Konfiguration zum TA Trivo21 an der PC-Seite Senden, Verbindungsaufbau",
};

// The three painted buttons are the client area's children, named after their menu commands,
// where the bar shows them in either style; a held one is pressed.
TEST_F(Accessible, MainWindowButtonsAreButtonsNamedAfterTheirCommands)
{
    // Each style gets a window of its own, created after the profile that names the style has been
    // written.
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        writeProfile(style ? "DISPSTYLE=1\r\n" : "DISPSTYLE=0\r\n");
        ASSERT_EQ(createMainWindow(instanceHandle), 1);
        PlatformProcessEvents(50);
        repaintMainWindow(TRUE);
        // The edge of a square button in pixels. Button i starts at size * i, so with 36 the three
        // start at 0, 36 and 72.
        const int size = style ? 36 : 100;

        QAccessibleInterface* client = accessibleOf(mainWindow);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->role(), QAccessible::Client);
        QAccessibleInterface* frame = client->parent();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->role(), QAccessible::Window);
        EXPECT_EQ(nameOf(frame), MainTitle);
        EXPECT_EQ(frame->focusChild(), client) << "the client area has the keyboard";
        EXPECT_GE(frame->indexOfChild(client), 0);

        // Picked by role, because the client area may have other children besides the buttons.
        std::vector<QAccessibleInterface*> buttons;
        for (QAccessibleInterface* child : childrenOf(client))
            if (child && child->role() == QAccessible::Button)
                buttons.push_back(child);
        ASSERT_EQ(buttons.size(), 3u);
        // Accessible rectangles are in screen coordinates, so the window's own origin has to be
        // mapped before the expected places are worked out from it.
        const QPoint origin = PlatformWidget(mainWindow)->mapToGlobal(QPoint(0, 0));
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* button = buttons[static_cast<std::size_t>(i)];
            EXPECT_EQ(nameOf(button), BarNames[i]);
            EXPECT_EQ(button->rect(), QRect(origin + QPoint(size * i, 0), QSize(size, size)));
            EXPECT_EQ(button->parent(), client);
            // The buttons must be the last three children, in bar order: with 5 children they have
            // the indices 2, 3 and 4.
            EXPECT_EQ(client->indexOfChild(button), client->childCount() - 3 + i);
            // The way back from the screen: the point in the middle of a button must lead to the
            // same node that the list of children gave.
            const QPoint middle = button->rect().center();
            EXPECT_EQ(client->childAt(middle.x(), middle.y()), button);
            EXPECT_FALSE(button->state().pressed);
            EXPECT_FALSE(button->state().disabled);
        }

        // x = size + 1 lies just inside the second button: 37 where it covers 36 to 71, or 101
        // where it covers 100 to 199.
        SendMessage(mainWindow, WM_LBUTTONDOWN, 0, MAKELPARAM(size + 1, 5)); // hold button 2
        EXPECT_TRUE(buttons[1]->state().pressed);
        EXPECT_FALSE(buttons[0]->state().pressed);
        // Let go right of the bar, at x = 118 or 310 where the third button ends at 108 or 300, so
        // the hold ends without running a command.
        SendMessage(mainWindow, WM_LBUTTONUP, 0, MAKELPARAM(size * 3 + 10, 5)); // nothing sent
        EXPECT_FALSE(buttons[1]->state().pressed);
        // The window has to go before the next round creates one in the other style.
        destroyMainWindow(mainWindow);
    }
}

// Pressing a painted button through assistive technology runs its command as a click does;
// while that command's dialog is open the buttons can not be pressed.
TEST_F(Accessible, PressingAPaintedButtonRunsItsCommand)
{
    writeProfile("");
    ASSERT_EQ(createMainWindow(instanceHandle), 1);
    PlatformProcessEvents(50);
    repaintMainWindow(TRUE);
    QAccessibleInterface* client = accessibleOf(mainWindow);
    ASSERT_NE(client, nullptr);
    // The second of the three buttons that end the list of children; the name check below confirms
    // the choice.
    QAccessibleInterface* parameters = client->child(client->childCount() - 2);
    ASSERT_EQ(nameOf(parameters), "Parameter");
    QAccessibleActionInterface* action = parameters->actionInterface();
    ASSERT_NE(action, nullptr);
    // Press must be the one action on offer. The hook below expects this list to be empty while
    // the dialog is open.
    ASSERT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    std::vector<std::string> opened;
    bool disabledMeanwhile = false;
    // Receives the dialog that the command opens. The button's state has to be read in here, while
    // the dialog exists, as it is enabled again afterwards. Cancel is posted rather than sent, so
    // the hook returns before the dialog handles it; without it the dialog would stay open.
    PlatformSetDialogHook([&](HWND dialog) {
        opened.push_back(captionOf(dialog));
        disabledMeanwhile = parameters->state().disabled && action->actionNames().isEmpty();
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(opened.empty()) << "the command runs from the queue, not inside the call";
    PlatformProcessEvents(50);
    // Exactly one dialog: a press that ran the command twice would fail here.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "Parameter-Einstellungen ");
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_FALSE(parameters->state().disabled);
}

// Every control of every dialog: its role, its name and the label it reads as labelled by
// (which reads as the label for it), the focused one; the decorations are not in the tree and
// every other control has a name.
TEST_F(Accessible, EveryDialogControlHasItsRoleNameAndLabel)
{
    writeProfile("");
    copyField(CurrentSettings.portName, "COM2");
    // The expected controls by id. An id such as 101 is the port list in the first dialog and an
    // edit field in the second. Roles and exact names are compared only for the controls listed
    // here; what is not listed is covered by the loop over the dialog's children, which asks for a
    // role and a non-empty name.
    const std::vector<DialogCase> dialogs = {
        {"Konfiguration",
         interfaceDialogProc,
         "Konfiguration ",
         103,
         {
             {103, QAccessible::EditableText, "Nummer des am PC angeschlossenen Trivo21", 306},
             {3, QAccessible::Button, "Hilfe"},
             {2, QAccessible::Button, "Cancel"},
             {1, QAccessible::Button, "OK"},
             {301, QAccessible::Grouping, "Schnittstelle"},
             {101, QAccessible::SpinBox, "Schnittstelle", 301},
             {102, QAccessible::SpinBox, "Baudrate"},
             {888, QAccessible::Graphic,
              "Acht Schiebeschalter auf rotem Grund, Schalter 4 und 8 in der Gegenstellung"},
             {889, QAccessible::Graphic,
              "Drehschalter der Steuer-Box zwischen \"Aus\" und \"Ein\", auf \"Ein\""},
             {404, QAccessible::StaticText, "Für EIB immer 9600 Baud."},
             {903, QAccessible::StaticText, "Schalterstellungen beider Trivo21"},
         },
         {}},
        {"Parameter",
         parameterDialogProc,
         "Parameter-Einstellungen ",
         105,
         {
             {105, QAccessible::EditableText, "Netzgruppe bzw. Vorwahl", 106},
             {101, QAccessible::EditableText, "Anschluss-Nr. (MSN)", 107},
             {102, QAccessible::SpinBox, "Auflegen (kein Daten-Transfer)", 201},
             {103, QAccessible::SpinBox, "Bereitschaft Beenden", 204},
             {104, QAccessible::ComboBox, "Name der Konfiguration", 108},
             {3, QAccessible::Button, "Löschen"},
             {205, QAccessible::Grouping, "Bereitschaftsbetrieb"},
             {208, QAccessible::StaticText, "ISDN-Nummer des Trivo21 beim EIB-Bus"},
             {109, QAccessible::RadioButton, "bei Rückruf:  direkt Anrufernummer wählen", 205},
             {111, QAccessible::RadioButton, "bei Rückruf:  00 voranstellen (TrivoEIB an TVA)",
              205},
             {112, QAccessible::CheckBox, "MSN abschalten (Gerät an TVA angeschlossen)"},
         },
         {}},
        {"About",
         infoDialogProc,
         "Informationen zu Trivo21",
         1,
         {
             {1, QAccessible::Button, "OK"},
             {106, QAccessible::Graphic, "Logo der ZELK GmbH"},
             {116, QAccessible::StaticText, "Konfiguration des Trivo21 für EIB-Betrieb"},
             {107, QAccessible::StaticText, "Version 1.3N"},
         },
         {101, 102, 103, 104, 105, 118, 119}},
        {"Hilfe",
         infoDialogProc,
         "Vorgehensweise bei der Inbetriebnahme",
         1,
         {
             {1, QAccessible::Button, "OK"},
             {108, QAccessible::StaticText, "1. Einstellen der Konfiguration der PC-Seite"},
             {104, QAccessible::StaticText,
              "Mit dem mitgelieferten Kabel kann dieser Trivo21 nun an den EIB-Buskoppler "
              "angeschlossen werden."},
             {106, QAccessible::StaticText,
              "Mit dem Menü-Punkt \"Durchführen/Konfiguration zum TA ... senden\" wird nun der "
              "zweite Trivo21 konfiguriert und anschliessend wird die Verbindung zum EIB-Bus "
              "aufgebaut."},
         },
         {}},
    };
    for (const DialogCase& c : dialogs) {
        SCOPED_TRACE(c.templateName);
        // Created modeless, so the call returns at once and the test can read the tree; in return
        // the test has to destroy the dialog itself.
        HWND dialog = CreateDialog(instanceHandle, c.templateName, nullptr, c.procedure);
        ASSERT_NE(dialog, nullptr);
        PlatformProcessEvents(10);
        QAccessibleInterface* node = accessibleOf(dialog);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Dialog);
        EXPECT_EQ(nameOf(node), c.caption);

        // Goes by the tree and not by the table, so a control that no row lists is checked too. A
        // Border here would be a decoration that was not left out.
        for (QAccessibleInterface* child : childrenOf(node)) {
            ASSERT_NE(child, nullptr);
            EXPECT_NE(child->role(), QAccessible::NoRole);
            EXPECT_NE(child->role(), QAccessible::Border);
            EXPECT_FALSE(nameOf(child).empty())
                << "a control of role " << child->role() << " without a name";
            EXPECT_EQ(child->parent(), node);
        }
        for (const ControlCase& control : c.controls) {
            SCOPED_TRACE(control.id);
            // Now from the id to the node. A widget can have an accessible node without being
            // among the dialog's children, so finding it is not enough and its index is checked as
            // well.
            QAccessibleInterface* child = accessibleOf(GetDlgItem(dialog, control.id));
            ASSERT_NE(child, nullptr);
            EXPECT_GE(node->indexOfChild(child), 0) << "not in the dialog's tree";
            EXPECT_EQ(child->role(), control.role);
            EXPECT_EQ(nameOf(child), control.name) << "[" << nameOf(child) << "]";
            if (control.label != 0) {
                // The relation is checked from both ends, since a reader may start at the field or
                // at its label.
                QAccessibleInterface* label = accessibleOf(GetDlgItem(dialog, control.label));
                EXPECT_TRUE(relates(child, label, QAccessible::Label));
                EXPECT_TRUE(relates(label, child, QAccessible::Labelled));
            } else {
                EXPECT_TRUE(child->relations(QAccessible::Label).isEmpty());
            }
        }
        // The decorations still exist and have nodes of their own; what hides them is that the
        // dialog does not count them as children, hence the index -1.
        for (int id : c.hidden) {
            QAccessibleInterface* decoration = accessibleOf(GetDlgItem(dialog, id));
            ASSERT_NE(decoration, nullptr) << id;
            EXPECT_EQ(node->indexOfChild(decoration), -1) << id;
        }
        // Two separate answers must agree: the child that the dialog names as focused, and the
        // focused state that the control itself reports.
        QAccessibleInterface* focused = accessibleOf(GetDlgItem(dialog, c.focused));
        EXPECT_EQ(node->focusChild(), focused)
            << "focused: " << nameOf(node->focusChild()) << ", expected " << nameOf(focused);
        EXPECT_TRUE(focused && focused->state().focused);
        DestroyWindow(dialog);
    }
}

// States and values the controls show: the checked radio button and its place in its group,
// the ticked box, the text in view of a list as the value of a spin box, scrolled or chosen.
TEST_F(Accessible, ChecksPlacesAndTheItemInViewAreRead)
{
    // With this entry for Halle the dialog must come up with 110 checked instead of 109, and with
    // box 112 ticked.
    writeProfile("CURRPAR=Halle\r\nPARA000=Halle\r\nHalle=X1 2 N012 M345 T11\r\n");
    // Differs from the COM1 in the profile on purpose of the checks below: the port list has to
    // show COM3, the value held in CurrentSettings.
    copyField(CurrentSettings.portName, "COM3");
    HWND parameters = CreateDialog(instanceHandle, "Parameter", nullptr, parameterDialogProc);
    ASSERT_NE(parameters, nullptr);
    EXPECT_FALSE(accessibleOf(GetDlgItem(parameters, 109))->state().checked);
    EXPECT_TRUE(accessibleOf(GetDlgItem(parameters, 110))->state().checked);
    EXPECT_TRUE(accessibleOf(GetDlgItem(parameters, 112))->state().checked);
    // The place within the group of 109, 110 and 111, read as the description: i = 1 gives control
    // 110 and "2 von 3".
    const char* const places[] = {"1 von 3", "2 von 3", "3 von 3"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(accessibleOf(GetDlgItem(parameters, 109 + i))
                      ->text(QAccessible::Description)
                      .toStdString(),
                  places[i]);
    DestroyWindow(parameters);

    HWND dialog = CreateDialog(instanceHandle, "Konfiguration", nullptr, interfaceDialogProc);
    ASSERT_NE(dialog, nullptr);
    QAccessibleInterface* ports = accessibleOf(GetDlgItem(dialog, 101));
    QAccessibleValueInterface* value = ports->valueInterface();
    QAccessibleTextInterface* text = ports->textInterface();
    // Both are used as pointers below, so the test has to stop here if either is missing.
    ASSERT_TRUE(value && text);
    EXPECT_EQ(ports->childCount(), 0) << "the scroll bar is no part of what it reads";
    EXPECT_EQ(ports->text(QAccessible::Value).toStdString(), "COM3");
    EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), "COM3");
    // The value is the index of the item in view, counted from 0: COM3 is item 2, and the maximum
    // 3 stands for COM4.
    EXPECT_EQ(value->currentValue().toInt(), 2);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 3);

    SendDlgItemMessage(dialog, 101, LB_SETTOPINDEX, 0, 0); // scrolled, not chosen
    // An end of -1 reads up to the end of the text. Text and value must both follow the scrolling,
    // though no item was chosen.
    EXPECT_EQ(text->text(0, -1).toStdString(), "COM1");
    EXPECT_EQ(value->currentValue().toInt(), 0);
    // The other direction: setting the value has to scroll the list itself, so the top index asked
    // for by message is 3 and the text read is COM4.
    value->setCurrentValue(3); // as the reader may set it
    EXPECT_EQ(SendDlgItemMessage(dialog, 101, LB_GETTOPINDEX, 0, 0), 3);
    EXPECT_EQ(ports->text(QAccessible::Value).toStdString(), "COM4");
    // The note that static field 404 shows in this dialog is also the description of the speed
    // list, so it can be read from the list itself.
    EXPECT_EQ(accessibleOf(GetDlgItem(dialog, 102))->text(QAccessible::Description).toStdString(),
              "Für EIB immer 9600 Baud.");
    DestroyWindow(dialog);
}

// Adds a look at the gauge's pixels to the exchange fixture, so that the accessible value is held
// against what is painted and not against another number from the program.
class AccessibleExchange : public ExchangeTest
{
  protected:
    // The gauge's value is what it shows: the cells in view before the value coloured, the
    // others grey (the control is narrower than the 22 cells).
    void expectGaugeShows(int value)
    {
        HWND gauge = GetDlgItem(dialog, GaugeControl);
        // Cells beyond the control's right edge have no pixels to read, so the loop stops at those
        // in view, and at GaugeCells if the control is wide enough for more.
        const int inView = std::min(GaugeCells, PlatformWidget(gauge)->width() / GaugeCellWidth);
        // Keeps the check from passing on a handful of cells. A failure here ends only this
        // helper; the calling test goes on.
        ASSERT_GT(inView, 10);
        // One pixel for each cell, 8 to the right of its left edge and 10 down. With value 3,
        // cells 0 to 2 must differ from the grey 0xC0C0C0 and the others must equal it.
        for (int i = 0; i < inView; ++i)
            EXPECT_EQ(PlatformSurfacePixel(gauge, GaugeCellWidth * i + 8, 10) != 0xC0C0C0,
                      i < value)
                << "cell " << i << " of value " << value;
    }
};

// The exchange dialog's fields are named; the gauge is a progress bar whose value is the
// cells it shows coloured, all the way to the full bar but one, and which says what its
// colour means.
TEST_F(AccessibleExchange, GaugeIsAProgressBarWithTheCellsShown)
{
    open();
    QAccessibleInterface* node = accessibleOf(dialog);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(nameOf(node), "Senden zum Trivo21");
    // None of these names a label, and the loop below does not look at label relations.
    const ControlCase controls[] = {
        {ExchangeButton, QAccessible::Button, "Abbrechen"},
        {CommandField, QAccessible::EditableText, "Gesendeter Befehl"},
        {ReplyField, QAccessible::EditableText, "Antwort des Trivo21"},
        {GaugeControl, QAccessible::ProgressBar, "Fortschritt"},
        {StatusField, QAccessible::EditableText, "Meldung"},
    };
    for (const ControlCase& control : controls) {
        QAccessibleInterface* child = accessibleOf(GetDlgItem(dialog, control.id));
        ASSERT_NE(child, nullptr);
        EXPECT_GE(node->indexOfChild(child), 0);
        EXPECT_EQ(child->role(), control.role) << control.id;
        EXPECT_EQ(nameOf(child), control.name);
    }
    EXPECT_EQ(node->focusChild(), accessibleOf(GetDlgItem(dialog, ExchangeButton)));

    // Fetched once and asked again later, so it must give the current value as the exchange moves
    // on.
    QAccessibleValueInterface* gauge =
        accessibleOf(GetDlgItem(dialog, GaugeControl))->valueInterface();
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->minimumValue().toInt(), 0);
    EXPECT_EQ(gauge->maximumValue().toInt(), GaugeCells);
    QAccessibleInterface* bar = accessibleOf(GetDlgItem(dialog, GaugeControl));
    tick(40);
    // The exact number is not fixed by the test. It is read once, must be above 1, and then serves
    // as the measure for the pixels and for the check after the focus changes.
    const int value = gauge->currentValue().toInt();
    EXPECT_GT(value, 1);
    expectGaugeShows(value);
    EXPECT_EQ(bar->text(QAccessible::Description).toStdString(), "läuft");
    // Focus changes advance the count but draw nothing: the value stays what is shown.
    // Once the dialog is active, focus changes are drawn.
    EXPECT_TRUE(processEventsUntil(
        [this] { return QApplication::activeWindow() == PlatformWidget(dialog)->window(); }));
    // Twelve changes in all, ending on the button that had the focus at the start.
    for (int i = 0; i < 6; ++i) {
        SetFocus(GetDlgItem(dialog, GaugeControl));
        SetFocus(GetDlgItem(dialog, ExchangeButton));
    }
    EXPECT_EQ(gauge->currentValue().toInt(), value);
    expectGaugeShows(value);
    ASSERT_GT(runToEnd(), 0);
    // The finished bar stops one cell short of the maximum: 21 of 22. A reader can't tell the end
    // from the number reaching the maximum, so the texts below have to say "fertig".
    EXPECT_EQ(gauge->currentValue().toInt(), GaugeCells - 1);
    expectGaugeShows(gauge->currentValue().toInt());
    EXPECT_EQ(bar->text(QAccessible::Description).toStdString(), "fertig");
    EXPECT_EQ(bar->text(QAccessible::Value).toStdString(), "fertig");
}

} // namespace
