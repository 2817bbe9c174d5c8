// SPDX-License-Identifier: MIT
// List boxes one item high, sorted drop-down combo boxes and the length limit of edits, driven
// with the mouse and the keys as a person would, and answered through the program's messages.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/windows.h"

namespace
{

// Builds one dialog with three list boxes, a combo box, an edit and a default button, and checks
// how they answer messages, the mouse and the keys. Each test gets a new dialog from the fixture,
// fills its controls through the message helpers and then works the Qt widgets behind them. What
// the dialog is told arrives in recordingProc, which appends to the shared list notices, and the
// tests read that list for the number, order and content of the notifications. The template has to
// be registered before CreateDialog can find it by its name.
constexpr DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// LBS_NOTIFY makes a list report its selections. QuietList spells out its styles without it, so
// that its silence can be tested.
constexpr DWORD oneItemList = tab | LBS_NOTIFY | WS_BORDER | WS_VSCROLL;
constexpr int PortList = 101, SortedList = 102, NameBox = 103, NumberField = 104, QuietList = 105;

// Places and sizes are in dialog units, where a line of text is 8 high: a list 12 or 14 high has
// room for one item. The 100 of the combo box takes in the dropped list, as usual in Windows
// templates.
const DialogItemTemplate listItems[] = {
    {"LISTBOX", "", PortList, oneItemList, 8, 8, 47, 14},
    {"LISTBOX", "", SortedList, oneItemList | LBS_SORT, 60, 8, 70, 12},
    {"LISTBOX", "", QuietList, tab | WS_BORDER | WS_VSCROLL, 135, 8, 50, 14},
    {"COMBOBOX", "", NameBox, tab | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL, 8, 28,
     120, 100},
    {"EDIT", "", NumberField, tab | WS_BORDER | ES_AUTOHSCROLL, 8, 48, 80, 12},
    {"BUTTON", "OK", IDOK, tab | BS_DEFPUSHBUTTON, 140, 48, 40, 14},
};

const DialogTemplate listDialog = {
    "ListsTest",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    10,
    10,
    192,
    68,
    "Listen",
    8,
    "MS Sans Serif",
    listItems,
    sizeof listItems / sizeof listItems[0],
};

// At namespace scope, so that this is set up before the tests run. SetUp depends on it: it asks
// for the template by the name "ListsTest".
const PlatformResources resources([] { PlatformRegisterDialog(&listDialog); });

// A notification and what the control's field showed when the dialog heard of it.
struct Notice {
    int id;
    WORD code;
    // A copy taken at once, because the control changes with the next key: typing "abc" leaves
    // three notices holding "a", "ab" and "abc".
    std::string field;
};

// Global because recordingProc is a plain callback with no pointer to the fixture. It grows until
// SetUp or a test clears it.
std::vector<Notice> notices;

// Records each WM_COMMAND and does nothing else with it. Even IDOK leaves the dialog open, so a
// test can still read the fields after pressing Enter.
BOOL CALLBACK recordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        char field[64];
        GetDlgItemText(dialog, static_cast<int>(wParam), field, sizeof field);
        // The id is the whole of wParam and the code is the high word of lParam, the layout of
        // 16-bit Windows. 32-bit Windows packs both into wParam, and a message sent that way would
        // be recorded with a wrong id and code.
        notices.push_back(
            {static_cast<int>(wParam), HIWORD(static_cast<std::uintptr_t>(lParam)), field});
        return TRUE;
    }
    // TRUE for WM_INITDIALOG leaves the choice of the first focus to the dialog; FALSE for other
    // messages asks for their default handling.
    return message == WM_INITDIALOG;
}

// Picks out one control's notices of one kind, for tests where other notices may lie between them.
int countNotices(int id, WORD code)
{
    int n = 0;
    for (const Notice& notice : notices)
        n += notice.id == id && notice.code == code;
    return n;
}

// Where to click to press one of a scroll bar's parts.
QPoint partOf(QScrollBar* bar, QStyle::SubControl part)
{
    // initFrom copies only what widgets have in common, such as size and state. Direction, range
    // and position have to be filled in by hand, or the style would work out the parts of a
    // different bar, a horizontal one by default.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    // An empty rectangle would send the click to a meaningless place. This is EXPECT and not
    // ASSERT because a fatal check cannot stand in a function that returns a value.
    EXPECT_FALSE(rect.isEmpty()) << "the scroll bar shows its arrow";
    return rect.center();
}

class lists : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Done before the dialog is created, so that a notification sent during creation still
        // shows up in the tests that expect none.
        notices.clear();
        dialog = CreateDialog(PlatformInstance(), "ListsTest", nullptr, recordingProc);
        // A fatal failure in SetUp keeps the test body from running with a null dialog.
        ASSERT_NE(dialog, nullptr);
        // Lets the events of showing the dialog run, so that the controls are visible and have
        // their places before the first click.
        PlatformProcessEvents(0);
    }

    void TearDown() override
    {
        DestroyWindow(dialog);
        // Handles what the destroyed dialog left in the queue here and not in the middle of the
        // next test.
        PlatformProcessEvents(0);
    }

    LRESULT send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendDlgItemMessage(dialog, id, message, wParam, lParam);
    }
    // Takes texts to add or look for, and also buffers that the control fills, as CB_GETLBTEXT
    // does: the pointer travels as a number, so the const protects nothing. A nullptr argument
    // also picks this overload.
    LRESULT send(int id, UINT message, WPARAM wParam, const char* text)
    {
        return send(id, message, wParam, reinterpret_cast<LPARAM>(text));
    }

    // The caller picks the message to suit the control, LB_ADDSTRING or CB_ADDSTRING. The answers
    // are dropped, so a failed insertion shows only in later checks.
    void fill(int id, UINT message, const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
            send(id, message, 0, text.c_str());
    }

    // Reads the items back through messages, not from the Qt widget, so that a test can compare
    // the two views. Texts have to stay below 64 bytes, the size of the buffer.
    std::vector<std::string> comboItems()
    {
        std::vector<std::string> items;
        for (LRESULT i = 0; i < send(NameBox, CB_GETCOUNT); ++i) {
            char text[64] = "";
            LRESULT length = send(NameBox, CB_GETLBTEXT, static_cast<WPARAM>(i), text);
            EXPECT_EQ(length, static_cast<LRESULT>(std::strlen(text)));
            items.push_back(text);
        }
        return items;
    }

    // Gives the bytes as the program sees them, one per character: "\xFC" here is the "ü" that the
    // Qt widget holds as Unicode.
    std::string field(int id)
    {
        char text[64];
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

    QWidget* widget(int id) { return PlatformWidget(GetDlgItem(dialog, id)); }
    // Null when the control has no scroll bar among its children, so callers check it before
    // clicking.
    QScrollBar* bar(int id) { return widget(id)->findChild<QScrollBar*>(); }
    // The cast is unchecked and relies on NameBox being backed by a QComboBox.
    QComboBox* combo() { return static_cast<QComboBox*>(widget(NameBox)); }

    HWND dialog = nullptr;
};

// Five items: 4 is the last valid index and 5 the first one out of range.
const std::vector<std::string> ports = {"COM1", "COM2", "COM3", "COM4", "COM5"};

TEST_F(lists, SelectingBringsTheItemIntoViewAndScrollingLeavesTheSelection)
{
    fill(PortList, LB_ADDSTRING, ports);
    ASSERT_EQ(send(PortList, LB_GETCOUNT), 5);
    EXPECT_EQ(send(PortList, LB_GETCURSEL), LB_ERR) << "nothing is selected at first";
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 0) << "the first item shows all the same";

    EXPECT_EQ(send(PortList, LB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(PortList, LB_GETCURSEL), 2);
    // With room for one item, showing the selected one means that it is also the top one.
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 2);

    // The down arrow steps one item, without selecting it or telling the dialog.
    QScrollBar* scroll = bar(PortList);
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->isVisible());
    QTest::mouseClick(scroll, Qt::LeftButton, {}, partOf(scroll, QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 3);
    EXPECT_EQ(send(PortList, LB_GETCURSEL), 2);
    EXPECT_TRUE(notices.empty());
    QTest::mouseClick(scroll, Qt::LeftButton, {}, partOf(scroll, QStyle::SC_ScrollBarAddLine));
    QTest::mouseClick(scroll, Qt::LeftButton, {}, partOf(scroll, QStyle::SC_ScrollBarAddLine));
    // The first of these two clicks goes from 3 to 4; the second finds the end and changes
    // nothing.
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 4) << "the last item stays in view";
    QTest::mouseClick(scroll, Qt::LeftButton, {}, partOf(scroll, QStyle::SC_ScrollBarSubLine));
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 3);

    // A click on the field selects the item in view.
    QWidget* list = widget(PortList);
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(6, list->height() / 2));
    EXPECT_EQ(send(PortList, LB_GETCURSEL), 3);
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 3);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].id, PortList);
    EXPECT_EQ(notices[0].code, LBN_SELCHANGE);
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(6, list->height() / 2));
    EXPECT_EQ(notices.size(), 1u) << "the same item again is no change";

    // The wheel scrolls a notch an item, the selection stays.
    QPoint at(6, list->height() / 2);
    // An angle of -120 is one notch towards the user, which moves the view from item 3 to item 4.
    QWheelEvent down(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &down);
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 4);
    EXPECT_EQ(send(PortList, LB_GETCURSEL), 3);

    EXPECT_EQ(send(PortList, LB_SETTOPINDEX, 1), 0);
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 1);
    // 5 is one past the end; the call is refused as a whole and not cut down to 4.
    EXPECT_EQ(send(PortList, LB_SETTOPINDEX, 5), LB_ERR);
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 1);
    EXPECT_EQ(notices.size(), 1u) << "what the program does is no notification";
}

TEST_F(lists, KeysStepAndSelectTheItemInView)
{
    fill(PortList, LB_ADDSTRING, ports);
    QWidget* list = widget(PortList);
    SetFocus(GetDlgItem(dialog, PortList));
    ASSERT_EQ(GetFocus(), GetDlgItem(dialog, PortList));
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 0) << "taking the focus does not scroll";

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 1);
    EXPECT_EQ(send(PortList, LB_GETCURSEL), 1);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(send(PortList, LB_GETCURSEL), 4);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(send(PortList, LB_GETCURSEL), 4);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 3);
    EXPECT_EQ(send(PortList, LB_GETCURSEL), 3);
    // The three are items 1, 4 and 3. The Down pressed on the last item selected nothing new and
    // sent nothing.
    EXPECT_EQ(countNotices(PortList, LBN_SELCHANGE), 3) << "one for each new selection";

    // Scrolled away from the selection, a key steps from the item in view.
    send(PortList, LB_SETTOPINDEX, 0);
    // The selection is still 3 but the top is 0, so the key selects 0 + 1 = 1 and not 3 + 1 = 4.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(send(PortList, LB_GETCURSEL), 1);

    // Without LBS_NOTIFY the dialog hears nothing.
    fill(QuietList, LB_ADDSTRING, ports);
    QTest::keyClick(widget(QuietList), Qt::Key_Down);
    // The selection did move, so the missing notice below comes from the style and not from a lost
    // key.
    EXPECT_EQ(send(QuietList, LB_GETCURSEL), 1);
    EXPECT_EQ(countNotices(QuietList, LBN_SELCHANGE), 0);
}

TEST_F(lists, AnIndexOutOfRangeClearsTheSelectionAndLeavesTheView)
{
    fill(PortList, LB_ADDSTRING, ports);
    // The negative values turn into huge unsigned ones. 0x10000 has zero in its low 16 bits, so an
    // index cut to 16 bits would wrongly select item 0.
    const WPARAM outOfRange[] = {static_cast<WPARAM>(-1), static_cast<WPARAM>(-7), 5, 0x10000};
    for (WPARAM index : outOfRange) {
        SCOPED_TRACE(index);
        // Selects afresh in each round; otherwise a selection cleared by the round before would
        // make the checks pass by themselves.
        send(PortList, LB_SETCURSEL, 3);
        EXPECT_EQ(send(PortList, LB_SETCURSEL, index), LB_ERR);
        EXPECT_EQ(send(PortList, LB_GETCURSEL), LB_ERR);
        EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 3);
    }
    // An empty list has nothing to select.
    EXPECT_EQ(send(SortedList, LB_SETCURSEL, 0), LB_ERR);
    EXPECT_EQ(send(SortedList, LB_GETTOPINDEX), 0);
    EXPECT_EQ(send(SortedList, LB_GETCOUNT), 0);
}

// Sorted without regard to case; accented letters go with their base letter.
TEST_F(lists, SortedInsertionIgnoresCaseAndAccents)
{
    const std::vector<std::string> added = {"Zebra",
                                            "b\xFC"
                                            "ro",
                                            "alpha",
                                            "\xC4rger",
                                            "Bus",
                                            "ALPHA",
                                            "Delta",
                                            "\xE4pfel",
                                            "apfel"};
    // "alpha" and "ALPHA" stay in the order they were added, but "apfel" comes before "\xE4pfel"
    // although it was added last: between texts that differ only in an accent, the plain one goes
    // first.
    const std::vector<std::string> sorted = {"alpha",
                                             "ALPHA",
                                             "apfel",
                                             "\xE4pfel",
                                             "\xC4rger",
                                             "b\xFC"
                                             "ro",
                                             "Bus",
                                             "Delta",
                                             "Zebra"};
    for (const std::string& text : added) {
        SCOPED_TRACE(text);
        LRESULT at = send(NameBox, CB_ADDSTRING, 0, text.c_str());
        char shown[64] = "";
        ASSERT_GE(at, 0);
        // Read back at once, because the next insertion may move the text to another index.
        send(NameBox, CB_GETLBTEXT, static_cast<WPARAM>(at), shown);
        EXPECT_EQ(shown, text) << "CB_ADDSTRING answers where the text went";
        LRESULT listAt = send(SortedList, LB_ADDSTRING, 0, text.c_str());
        EXPECT_EQ(listAt, at);
    }
    EXPECT_EQ(comboItems(), sorted);
    EXPECT_EQ(combo()->itemText(3), QString::fromUtf8("äpfel")) << "the list shows the texts";

    // Unsorted lists keep the order of adding.
    fill(PortList, LB_ADDSTRING, {"b", "a"});
    send(PortList, LB_SETCURSEL, 1);
    EXPECT_EQ(send(PortList, LB_GETTOPINDEX), 1);
    // A selection keeps its item when an item is added before it.
    send(SortedList, LB_SETCURSEL, 8);
    // "Aachen" goes in front of "alpha" at 0, which moves the selected "Zebra" from 8 to 9.
    EXPECT_EQ(send(SortedList, LB_ADDSTRING, 0, "Aachen"), 0);
    EXPECT_EQ(send(SortedList, LB_GETCURSEL), 9);
}

// A box filled in one go ends as one CB_ADDSTRING per text would leave it: sorted without
// regard to case and accents, equal texts in the order they came after those it had, the
// field and the chosen item kept.
TEST_F(lists, AddingManyAtOnceSortsAsAddingOneByOne)
{
    const std::vector<std::string> first = {"Delta", "alpha"};
    const std::vector<std::string> rest = {"Zebra", "\xC4rger", "ALPHA",    "b\xFCro",
                                           "alpha", "apfel",    "\xE4pfel", "Bus"};
    fill(NameBox, CB_ADDSTRING, first);
    combo()->setCurrentIndex(1); // "Delta"
    // Set after the index, since choosing an item puts that item's text into the field.
    SetDlgItemText(dialog, NameBox, "getippt");
    // Holds pointers into the strings of rest, which must stay unchanged for as long as texts is
    // used.
    std::vector<LPCSTR> texts;
    for (const std::string& text : rest)
        texts.push_back(text.c_str());
    AddDlgItemStrings(dialog, NameBox, texts.data(), static_cast<int>(texts.size()));
    std::vector<std::string> atOnce = comboItems();

    // The same again, one text at a time.
    while (send(NameBox, CB_GETCOUNT) > 0)
        send(NameBox, CB_DELETESTRING, 0);
    fill(NameBox, CB_ADDSTRING, first);
    fill(NameBox, CB_ADDSTRING, rest);
    EXPECT_EQ(atOnce, comboItems());
    // The first "alpha" was in the box already; "ALPHA" and the second "alpha" follow it in the
    // order of rest.
    EXPECT_EQ(atOnce, (std::vector<std::string>{"alpha", "ALPHA", "alpha", "apfel", "\xE4pfel",
                                                "\xC4rger", "b\xFCro", "Bus", "Delta", "Zebra"}));
    EXPECT_EQ(field(NameBox), "getippt");
    EXPECT_EQ(combo()->count(), 10) << "the list shows every text";
    EXPECT_EQ(combo()->itemText(4), QString::fromUtf8("äpfel"));

    // Filled in one go again, the chosen item stays the chosen one.
    while (send(NameBox, CB_GETCOUNT) > 0)
        send(NameBox, CB_DELETESTRING, 0);
    fill(NameBox, CB_ADDSTRING, first);
    combo()->setCurrentIndex(1);
    AddDlgItemStrings(dialog, NameBox, texts.data(), static_cast<int>(texts.size()));
    // Seven of the eight new texts, all but "Zebra", sort before "Delta", so it moves from 1 to 1
    // + 7 = 8.
    EXPECT_EQ(combo()->currentIndex(), 8);
    EXPECT_EQ(combo()->itemText(8), QString("Delta"));
}

TEST_F(lists, FindStringExactSearchesEveryItemWithoutRegardToCase)
{
    EXPECT_EQ(send(NameBox, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "x"), CB_ERR)
        << "an empty list";
    fill(NameBox, CB_ADDSTRING, {"Gamma", "B\xDCRO", "Alpha", "abc", "ABC"});
    ASSERT_EQ(comboItems(), (std::vector<std::string>{"abc", "ABC", "Alpha", "B\xDCRO", "Gamma"}));
    struct Case {
        WPARAM start;
        const char* text;
        LRESULT found;
    };
    // The search begins after start, runs to the end and goes on from the top up to start itself:
    // from 1, "abc" is sought at 2, 3, 4 and then found at 0. Case is ignored but accents count,
    // so "buro" does not find "B\xDCRO", although sorting treats the two letters alike.
    const Case cases[] = {
        {static_cast<WPARAM>(-1), "ALPHA", 2},
        {static_cast<WPARAM>(-1), "abc", 0},
        {0, "abc", 1},   // starts after the item given
        {1, "abc", 0},   // and wraps round from the top
        {2, "alpha", 2}, // back to the start item itself
        {0,
         "b\xFC"
         "ro",
         3},
        {4, "gamma", 4},
        {99, "gamma", 4}, // a start beyond the end searches the whole list
        {static_cast<WPARAM>(-1), "Alph", CB_ERR},
        {static_cast<WPARAM>(-1), "Alphabet", CB_ERR},
        {static_cast<WPARAM>(-1), "buro", CB_ERR},
        {static_cast<WPARAM>(-1), "", CB_ERR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.start));
        EXPECT_EQ(send(NameBox, CB_FINDSTRINGEXACT, c.start, c.text), c.found);
    }

    // The answer is the number of items left, 5 - 1 = 4, which also makes 4 an invalid index for
    // the calls below.
    EXPECT_EQ(send(NameBox, CB_DELETESTRING, 1), 4);
    EXPECT_EQ(comboItems(), (std::vector<std::string>{"abc", "Alpha", "B\xDCRO", "Gamma"}));
    EXPECT_EQ(combo()->count(), 4);
    EXPECT_EQ(send(NameBox, CB_DELETESTRING, 4), CB_ERR);
    EXPECT_EQ(send(NameBox, CB_DELETESTRING, static_cast<WPARAM>(-1)), CB_ERR);
    // The index is refused before any text is copied, so the null buffer does no harm.
    EXPECT_EQ(send(NameBox, CB_GETLBTEXT, 4, nullptr), CB_ERR);
    EXPECT_EQ(send(NameBox, CB_GETCOUNT), 4);
    EXPECT_EQ(send(NameBox, CB_FINDSTRINGEXACT, 0, "abc"), 0);
}

TEST_F(lists, TypingTellsTheDialogOfEachChangeAndTheProgramsTextDoesNot)
{
    fill(NameBox, CB_ADDSTRING, {"abcdef", "Zuhause"});
    EXPECT_EQ(field(NameBox), "") << "adding items leaves the field alone";
    SetDlgItemText(dialog, NameBox,
                   "B\xFC"
                   "ro");
    EXPECT_EQ(field(NameBox), "B\xFC"
                              "ro");
    EXPECT_EQ(combo()->currentText(), QString::fromUtf8("Büro"));
    EXPECT_TRUE(notices.empty()) << "SetDlgItemText is no edit of the user's";
    send(NameBox, CB_ADDSTRING, 0, "Arbeit");
    EXPECT_EQ(field(NameBox), "B\xFC"
                              "ro");

    // Empties the field, so that the three keys give exactly "a", "ab" and "abc".
    SetDlgItemText(dialog, NameBox, "");
    SetFocus(GetDlgItem(dialog, NameBox));
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    ASSERT_EQ(notices.size(), 3u);
    const char* seen[] = {"a", "ab", "abc"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(notices[i].id, NameBox);
        EXPECT_EQ(notices[i].code, CBN_EDITCHANGE);
        EXPECT_EQ(notices[i].field, seen[i]);
    }
    EXPECT_EQ(field(NameBox), "abc") << "the field does not complete the item";
    // Room for two characters and the closing zero: "abc" is cut to "ab" and the answer counts the
    // 2 copied, while WM_GETTEXTLENGTH still gives the full 3.
    char small[3];
    EXPECT_EQ(GetDlgItemText(dialog, NameBox, small, sizeof small), 2u);
    EXPECT_STREQ(small, "ab");
    EXPECT_EQ(SendDlgItemMessage(dialog, NameBox, WM_GETTEXTLENGTH, 0, 0), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(countNotices(NameBox, CBN_EDITCHANGE), 4);
    EXPECT_EQ(field(NameBox), "ab");

    // Enter in the field presses the default button and leaves the typed name as it is.
    SetDlgItemText(dialog, NameBox, "ABCDEF");
    // Drops the four edit notices, so that the single one left is the press of the default button.
    notices.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].id, IDOK);
    EXPECT_EQ(field(NameBox), "ABCDEF");
}

TEST_F(lists, ChoosingFromTheListShowsTheItemBeforeTheDialogHears)
{
    fill(NameBox, CB_ADDSTRING, {"Gamma", "B\xDCRO", "Alpha"});
    SetDlgItemText(dialog, NameBox, "getippt");
    QComboBox* box = combo();
    QStyleOptionComboBox option;
    // As with the scroll bar, the style needs the option filled in to tell where the arrow of an
    // editable box lies.
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    QRect arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible()) << "the arrow drops the list down";
    // A person looks before clicking; a click at once would only end the one that opened it.
    PlatformProcessEvents(QApplication::doubleClickInterval() + 50);
    // Row 1 of the sorted list Alpha, B\xDCRO, Gamma. visualRect answers in the coordinates of the
    // viewport, which is why the click goes there and not to the view.
    QRect item = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_FALSE(view->isVisible());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].id, NameBox);
    EXPECT_EQ(notices[0].code, CBN_SELCHANGE);
    EXPECT_EQ(notices[0].field, "B\xDCRO") << "the field shows the choice first";
    EXPECT_EQ(field(NameBox), "B\xDCRO");

    // The keys step through the list in the closed box.
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].code, CBN_SELCHANGE);
    // One step down from row 1 reaches row 2, and here too the field changed before the notice
    // came.
    EXPECT_EQ(notices[1].field, "Gamma");

    // Removing the chosen item leaves its text in the field.
    EXPECT_EQ(send(NameBox, CB_DELETESTRING, 2), 2);
    EXPECT_EQ(field(NameBox), "Gamma");
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(lists, LimitsStopTheTyping)
{
    QWidget* edit = widget(NumberField);
    send(NumberField, EM_LIMITTEXT, 5);
    QTest::keyClicks(edit, "1234567");
    EXPECT_EQ(field(NumberField), "12345");
    send(NumberField, EM_LIMITTEXT, 0);
    QTest::keyClicks(edit, "67");
    // The two new keys are appended to the "12345" that the limit had let through.
    EXPECT_EQ(field(NumberField), "1234567") << "0 lifts the limit";

    send(NameBox, CB_LIMITTEXT, 4);
    QTest::keyClicks(combo(), "abcdef");
    EXPECT_EQ(field(NameBox), "abcd");
    // Six keys were pressed; "e" and "f" were refused and sent no notice.
    EXPECT_EQ(countNotices(NameBox, CBN_EDITCHANGE), 4) << "refused keys change nothing";
}

TEST_F(lists, ScreenshotShowsOneTextInAWhiteField)
{
    fill(PortList, LB_ADDSTRING, ports);
    fill(SortedList, LB_ADDSTRING, {"abgeschaltet", "nach 10 Sekunden", "nach 20 Sekunden"});
    send(SortedList, LB_SETCURSEL, 1);
    fill(NameBox, CB_ADDSTRING,
         {"B\xFC"
          "ro",
          "Zuhause"});
    SetDlgItemText(dialog, NameBox, "Zuhause");
    SetDlgItemText(dialog, NumberField, "0815");
    // The variable names the build directory; without it the picture goes below /tmp.
    const char* build = std::getenv("REVUVODI_BUILD_DIR");
    std::string path = std::string(build ? build : "/tmp") + "/screenshots/lists_test_dialog.png";
    ASSERT_TRUE(PlatformSaveScreenshot(dialog, path.c_str()));
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());

    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    // Reads a pixel of a control by taking its place on the screen, less the corner of the client
    // area, as its place in the picture. A negative x counts from the right edge, so -4 is four
    // pixels inside it. The mask removes the alpha byte, leaving plain RGB to compare.
    auto pixelAt = [&](int id, int x, int y) {
        RECT box;
        GetWindowRect(GetDlgItem(dialog, id), &box);
        int left = box.left - origin.x, top = box.top - origin.y;
        return shot.pixel(x < 0 ? box.right - origin.x + x : left + x, top + y) & 0xFFFFFF;
    };
    RECT port;
    GetWindowRect(GetDlgItem(dialog, PortList), &port);
    int height = port.bottom - port.top;
    // Above the text, which is smoothed.
    EXPECT_EQ(pixelAt(PortList, 3, 3), 0xFFFFFFu) << "an unselected item: white";
    EXPECT_EQ(pixelAt(SortedList, 3, 3), 0x000080u) << "the selection";
    // Halfway down and four pixels from the right edge, a list without its scroll bar would show
    // the white of the field.
    EXPECT_NE(pixelAt(PortList, -4, height / 2), 0xFFFFFFu) << "the scroll bar at the right";
    EXPECT_EQ(pixelAt(QuietList, 3, 3), 0xFFFFFFu) << "an empty list";
    EXPECT_EQ(pixelAt(NameBox, 4, 4), 0xFFFFFFu) << "the combo box's field";
}

} // namespace
