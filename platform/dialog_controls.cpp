// SPDX-License-Identifier: MIT
// The controls of dialogs: buttons (push, owner-drawn, check, radio, group boxes), edits and
// statics, and the procedure that answers the messages sent to them.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

#include "platform/dialog_lists.h"
#include "platform/gdi_internal.h"
#include "platform/group_box.h"
#include "platform/text.h"
#include "platform/window_internal.h"

namespace
{

// The low five bits of a static's style are one number, not flags, so they are masked out and
// compared whole. SsNoPrefix (0x80) lies outside the mask and is tested by itself.
constexpr DWORD SsTypeMask = 0x1F;
constexpr DWORD SsBlackRect = 0x04;
constexpr DWORD SsGrayRect = 0x05;
constexpr DWORD SsWhiteRect = 0x06;
constexpr DWORD SsGrayFrame = 0x08;
constexpr DWORD SsSimple = 0x0B;
constexpr DWORD SsLeftNoWordWrap = 0x0C;
constexpr DWORD SsNoPrefix = 0x80;
const QColor ButtonFace(192, 192, 192);

// A null text gives an empty key, so a control with a null class name matches no known class and
// becomes a Generic one.
std::string upper(LPCSTR text)
{
    std::string key;
    for (const char* p = text; p && *p; ++p)
        key += static_cast<char>(AnsiToUpper(static_cast<unsigned char>(*p)));
    return key;
}

// The lines of a text break at "\r\n" (statics also at a bare "\n"); other bare line-end
// characters would break a Qt text too, so they are dropped from what is shown.
QString shownLines(const std::string& text, bool bareNewLines)
{
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A pair is taken as one break and its '\n' skipped. "a\r\nb\nc" becomes "a\nb\nc" with
        // bareNewLines and "a\nbc" without.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines += '\n';
            ++i;
        } else if (c == '\n' && bareNewLines) {
            lines += '\n';
        } else if (c != '\r' && c != '\n') {
            lines += c;
        }
    }
    return platformToQt(lines);
}

// "&&" stands for a plain ampersand and is stepped over as a pair, so "A && B" has no mnemonic
// while "&Name" has one. An ampersand at the very end marks nothing and is not counted.
bool hasMnemonic(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&')
                return true;
            ++i;
        }
    }
    return false;
}

// Sends nothing once the control or its dialog is gone, since a Qt signal may still arrive then.
// The code goes into the high word: EN_CHANGE (0x0300) gives lParam 0x03000000.
void notify(PlatformWindow* control, WORD code)
{
    PlatformWindow* dialog = platformLive(control->parent);
    if (control->alive && dialog != nullptr)
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(control->id), MAKELPARAM(0, code));
}

// A button whose look is drawn by the dialog into a persistent surface. The surface is only
// redrawn on the occasions the dialog is asked to draw; showing it again just shows it.
class OwnerDrawButton : public QAbstractButton
{
  public:
    OwnerDrawButton(PlatformWindow* control, QWidget* parent)
        : QAbstractButton(parent), control_(control)
    {
        // Tells Qt that paintEvent covers every pixel, so no background is painted beneath it
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Qt has already changed the down state when it emits pressed or released, so
        // platformSendDrawItem reads the new state from isDown().
        connect(this, &QAbstractButton::pressed, this,
                [this] { platformSendDrawItem(control_, ODA_SELECT); });
        connect(this, &QAbstractButton::released, this,
                [this] { platformSendDrawItem(control_, ODA_SELECT); });
    }

    // The preferred size is the present one, so the size computed from the template stands
    // wherever Qt asks for a hint.
    QSize sizeHint() const override { return size(); }

  protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // The same rectangle serves as target and source, so surface and widget must agree in size
        // and origin. resizeEvent and platformSendDrawItem keep them so.
        painter.drawImage(event->rect(), control_->surface, event->rect());
    }

    void showEvent(QShowEvent* event) override
    {
        // Polishing a button clears the attribute again. Without it the dialog paints its
        // face under the gauge on every one of the gauge's draws.
        setAttribute(Qt::WA_OpaquePaintEvent);
        QAbstractButton::showEvent(event);
        if (!control_->shownOnce && control_->alive) {
            // Set before the message goes out, so that a show event arriving while the dialog
            // draws does not ask for a second first drawing.
            control_->shownOnce = true;
            platformSendDrawItem(control_, ODA_DRAWENTIRE);
        }
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusInEvent(event);
        // The flag is changed before the message, because platformSendDrawItem takes ODS_FOCUS
        // from it. Testing it first keeps a repeated focus event from sending ODA_FOCUS twice.
        if (!control_->focused) {
            control_->focused = true;
            platformSendDrawItem(control_, ODA_FOCUS);
        }
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusOutEvent(event);
        if (control_->focused) {
            control_->focused = false;
            platformSendDrawItem(control_, ODA_FOCUS);
        }
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        if (control_->alive)
            platformResizeSurface(control_, size(), ButtonFace);
    }

  private:
    PlatformWindow* control_;
};

// Check boxes and radio buttons: the whole control takes the click, not only its box and text,
// and those the program checks itself (BS_CHECKBOX, BS_RADIOBUTTON) do not change when clicked.
template <typename Base> class ChoiceButton : public Base
{
  public:
    ChoiceButton(bool automatic, QWidget* parent) : Base(parent), automatic_(automatic) {}

  protected:
    // The "this->" is required: Base is a template parameter, so its members are not found by
    // plain name.
    bool hitButton(const QPoint& at) const override { return this->rect().contains(at); }

    // Qt calls this on a click before it emits clicked. With automatic_ false the dialog gets
    // BN_CLICKED with the check unchanged, and sets the new state itself with BM_SETCHECK.
    void nextCheckState() override
    {
        if (automatic_)
            Base::nextCheckState();
    }

  private:
    bool automatic_;
};

// Sets control->control along with the widget, and the two must agree: later code picks its
// static_cast by that kind. The connections hold the bare control pointer and end with the widget,
// so the control must live at least as long as its widget does.
QWidget* makeButton(PlatformWindow* control, QWidget* parent)
{
    // The button type is a number in the low four bits. BS_OWNERDRAW (0x0B) contains the bits of
    // BS_AUTOCHECKBOX (0x03), so testing single bits would confuse the two.
    DWORD type = control->style & 0x0F;
    switch (type) {
    case BS_OWNERDRAW: {
        control->control = ControlKind::OwnerDraw;
        auto* button = new OwnerDrawButton(control, parent);
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [control] { notify(control, BN_CLICKED); });
        return button;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX: {
        control->control = ControlKind::CheckBox;
        auto* box = new ChoiceButton<QCheckBox>(type == BS_AUTOCHECKBOX, parent);
        QObject::connect(box, &QAbstractButton::clicked, box,
                         [control] { notify(control, BN_CLICKED); });
        return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        control->control = ControlKind::RadioButton;
        auto* radio = new ChoiceButton<QRadioButton>(type == BS_AUTORADIOBUTTON, parent);
        // Qt would otherwise make all radio buttons under one parent exclude each other, and here
        // they all share the dialog's widget. platformLinkControls forms the real groups.
        radio->setAutoExclusive(false);
        QObject::connect(radio, &QAbstractButton::clicked, radio,
                         [control] { notify(control, BN_CLICKED); });
        // toggled also fires when BM_SETCHECK checks the button, which clicked does not, so
        // platformRadioChecked hears of checks by the program as well as by the user. The button
        // losing its check is passed over.
        QObject::connect(radio, &QAbstractButton::toggled, radio, [control](bool checked) {
            if (checked)
                platformRadioChecked(control);
        });
        return radio;
    }
    case BS_GROUPBOX: {
        control->control = ControlKind::GroupBox;
        return platformMakeGroupBox(parent);
    }
    // Any type without a case above also ends up as a push button.
    default: {
        control->control = ControlKind::PushButton;
        auto* button = new QPushButton(parent);
        // With autoDefault on, as it is for buttons in a QDialog, Qt would move the default mark
        // by itself when the focus changes.
        button->setAutoDefault(false);
        button->setDefault(type == BS_DEFPUSHBUTTON);
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [control] { notify(control, BN_CLICKED); });
        return button;
    }
    }
}

QWidget* makeEdit(PlatformWindow* control, QWidget* parent)
{
    DWORD style = control->style;
    if (style & ES_MULTILINE) {
        control->control = ControlKind::MultiLineEdit;
        auto* edit = new QPlainTextEdit(parent);
        // Read-only whatever ES_READONLY says: the user cannot change this text, so controlText
        // can answer from control->text and no EN_CHANGE is connected for it.
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
        edit->document()->setDocumentMargin(1);
        if (!(style & WS_BORDER))
            edit->setFrameShape(QFrame::NoFrame);
        return edit;
    }
    control->control = ControlKind::Edit;
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly((style & ES_READONLY) != 0);
    edit->setFrame((style & WS_BORDER) != 0);
    edit->setTextMargins(1, 0, 1, 0);
    // The alignment is a two-bit number: 1 is centred, 2 is right, and both 0 and 3 fall through
    // to left.
    Qt::Alignment align = (style & 0x03) == ES_CENTER  ? Qt::AlignHCenter
                          : (style & 0x03) == ES_RIGHT ? Qt::AlignRight
                                                       : Qt::AlignLeft;
    edit->setAlignment(align | Qt::AlignVCenter);
    return edit;
}

QWidget* makeStatic(PlatformWindow* control, QWidget* parent)
{
    DWORD type = control->style & SsTypeMask;
    auto* label = new QLabel(parent);
    // Mouse events pass through to whatever lies beneath, as if the label were not there.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without this QLabel guesses the format, and a text that looks like HTML would be shown as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    // The types 4 to 9 are contiguous: 4, 5 and 6 are filled rectangles, 7, 8 and 9 are outlines,
    // each run in the order black, grey, white. Type 5 thus gives a grey fill and type 8 a grey
    // box one pixel wide.
    if (type >= SsBlackRect && type <= SS_WHITEFRAME) {
        control->control = ControlKind::Frame;
        QColor colour = (type == SsBlackRect || type == SS_BLACKFRAME) ? QColor(Qt::black)
                        : (type == SsGrayRect || type == SsGrayFrame)  ? QColor(128, 128, 128)
                                                                       : QColor(Qt::white);
        QPalette palette = label->palette();
        // A plain frame is drawn in the WindowText colour and the automatic fill uses Window.
        // Setting both serves either form.
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Window, colour);
        label->setPalette(palette);
        if (type <= SsWhiteRect) {
            label->setAutoFillBackground(true);
        } else {
            label->setFrameShape(QFrame::Box);
            label->setFrameShadow(QFrame::Plain);
            label->setLineWidth(1);
        }
        return label;
    }
    control->control = ControlKind::Static;
    Qt::Alignment align = type == SS_CENTER  ? Qt::AlignHCenter
                          : type == SS_RIGHT ? Qt::AlignRight
                                             : Qt::AlignLeft;
    label->setAlignment(align | Qt::AlignTop);
    label->setWordWrap(type != SsSimple && type != SsLeftNoWordWrap);
    return label;
}

// For a single-line edit the widget is asked, because nothing here writes typed characters back to
// control->text. The other kinds answer with the stored bytes, mnemonics and line ends included.
std::string controlText(const PlatformWindow* control)
{
    // Unseen, an edit holds what the program gave it: nobody types into it.
    if (control->control == ControlKind::Edit && control->widget && !platformWindowless)
        return platformFromQt(static_cast<QLineEdit*>(control->widget.data())->text());
    return control->text;
}

// Frames are QLabels too but are left out by their kind, as they show no text that could carry a
// mnemonic.
QLabel* buddyLabel(PlatformWindow* control)
{
    if (control->control != ControlKind::Static || !control->widget)
        return nullptr;
    return static_cast<QLabel*>(control->widget.data());
}

// Brings the widget into line with control->text, converted to suit each kind. For edits it also
// records what the widget then holds, in shownText or shownRevision, by which showsAlready later
// notices changes made in between.
void showText(PlatformWindow* control)
{
    QWidget* widget = control->widget.data();
    if (widget == nullptr)
        return;
    const std::string& text = control->text;
    switch (control->control) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        static_cast<QAbstractButton*>(widget)->setText(shownLines(text, false));
        break;
    case ControlKind::GroupBox: platformSetGroupBoxTitle(widget, shownLines(text, false)); break;
    case ControlKind::Static: {
        auto* label = static_cast<QLabel*>(widget);
        QString shown = shownLines(text, true);
        // QLabel interprets '&' only when it has a buddy; without one it would show the character.
        // So "&Name" is passed on whole to a label with a buddy and as "Name" otherwise, while
        // SsNoPrefix shows it untouched.
        bool prefix = !(control->style & SsNoPrefix);
        if (prefix && label->buddy() != nullptr)
            label->setText(shown);
        else
            label->setText(prefix ? platformWithoutMnemonic(shown) : shown);
        break;
    }
    // The exchange sets its fields on every tick, mostly to what they show already; an edit
    // would lay out and repaint its text all the same.
    case ControlKind::Edit: {
        auto* edit = static_cast<QLineEdit*>(widget);
        QString shown = platformToQt(text);
        if (edit->text() != shown)
            edit->setText(shown);
        // Taken from the widget and not from the local string, so that it shares the widget's own
        // character buffer; showsAlready compares the addresses.
        control->shownText = edit->text();
        break;
    }
    case ControlKind::MultiLineEdit: {
        auto* edit = static_cast<QPlainTextEdit*>(widget);
        QString shown = shownLines(text, false);
        if (edit->toPlainText() != shown)
            edit->setPlainText(shown);
        control->shownRevision = edit->document()->revision();
        break;
    }
    default: break;
    }
}

// The exchange sets its fields on every tick, mostly to the bytes they show already: then
// nothing is laid out or painted again.
bool showsAlready(const PlatformWindow* control, const char* text)
{
    const QWidget* widget = control->widget.data();
    // Equal stored bytes are necessary but not enough for an edit: the user may have typed since,
    // which control->text does not show. The tests below settle that.
    if (widget == nullptr || control->text != text)
        return false;
    // Compares buffer addresses, not characters. As shownText holds a reference to the shared
    // buffer, any change must give the widget a different one, and the old address cannot be
    // reused meanwhile. A mismatch with equal text merely costs another showText.
    if (control->control == ControlKind::Edit)
        return static_cast<const QLineEdit*>(widget)->text().constData() ==
               control->shownText.constData();
    // The document raises its revision with each change, so an equal number means the text is as
    // showText left it.
    if (control->control == ControlKind::MultiLineEdit)
        return static_cast<const QPlainTextEdit*>(widget)->document()->revision() ==
               control->shownRevision;
    // Nobody but the program changes what these show, so its last text is what they show.
    switch (control->control) {
    case ControlKind::Static:
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox: return true;
    // Owner-drawn buttons end here, so setting even the same text again still sends the
    // WM_DRAWITEM that dialog.h promises.
    default: return false;
    }
}

} // namespace

// Makes one control and appends it to the dialog's children, whose order is the template order.
// The dialog's widget must exist already, and id, style and text are stored first because the make
// functions and showText read them. An unknown class still gives a control, with a plain QFrame.
// Call platformLinkControls once all the controls are there.
PlatformWindow* platformCreateControl(PlatformWindow* dialog, const DialogItemTemplate& item)
{
    PlatformWindow* control = platformNewWindow(WindowKind::Control);
    control->parent = dialog;
    dialog->children.push_back(control);
    control->id = item.id;
    control->style = item.style;
    // A value below 0x10000 is a resource number in Windows templates, not an address, and must
    // not be read as a string.
    if (item.text != nullptr && reinterpret_cast<std::uintptr_t>(item.text) >= 0x10000)
        control->text = item.text;

    QWidget* parent = dialog->widget.data();
    std::string className = upper(item.className);
    QWidget* widget = nullptr;
    if (className == "BUTTON")
        widget = makeButton(control, parent);
    else if (className == "EDIT")
        widget = makeEdit(control, parent);
    else if (className == "STATIC")
        widget = makeStatic(control, parent);
    else if (className == "LISTBOX")
        widget = platformMakeListBox(control, parent);
    else if (className == "COMBOBOX")
        widget = platformMakeComboBox(control, item, parent);
    else {
        control->control = ControlKind::Generic;
        widget = new QFrame(parent);
    }
    platformAttachWidget(control, widget);
    widget->setGeometry(platformDialogRect(dialog, item.x, item.y, item.cx, item.cy));
    // Qt holds back the resize event of a widget that has not been shown yet, so the surface gets
    // its first size here.
    if (control->control == ControlKind::OwnerDraw && !platformWindowless)
        platformResizeSurface(control, widget->size(), ButtonFace);

    bool takesFocus = control->control != ControlKind::Static &&
                      control->control != ControlKind::Frame &&
                      control->control != ControlKind::GroupBox;
    // platformLinkControls goes by this policy: NoFocus keeps a control out of the tab chain and
    // from being a mnemonic's target. Without WS_TABSTOP a control takes the focus by a click, but
    // Tab passes it.
    if (!takesFocus)
        widget->setFocusPolicy(Qt::NoFocus);
    else
        widget->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (item.style & WS_DISABLED) {
        control->disabled = true;
        widget->setEnabled(false);
    }
    // A child hidden explicitly stays hidden when the dialog is shown; the others appear together
    // with it.
    if (!(item.style & WS_VISIBLE))
        widget->hide();
    // The dialog's widget sees the control's events before the control does.
    widget->installEventFilter(parent);
    showText(control);

    // Connected after the first text, which is no change of the program's making.
    if (control->control == ControlKind::Edit) {
        // textChanged, unlike textEdited, also fires for setText, so a WM_SETTEXT that alters the
        // shown text reports EN_CHANGE just as typing does.
        QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, widget,
                         [control] { notify(control, EN_CHANGE); });
    }
    return control;
}

// Makes the links between controls that need the whole list: tab order, mnemonics, radio groups
// and stacking. It must run after the last platformCreateControl, since a static looks ahead to
// controls that follow it.
void platformLinkControls(PlatformWindow* dialog)
{
    QWidget* previous = nullptr;
    QButtonGroup* group = nullptr;
    const auto& children = dialog->children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        PlatformWindow* control = children[i];
        QWidget* widget = control->widget.data();
        if (widget == nullptr)
            continue;
        // Every control that can take the focus is chained in template order, also those
        // without a tab stop now: a radio group's tab stop moves to the checked button.
        if (widget->focusPolicy() != Qt::NoFocus) {
            // Each call places one widget right after another, so the pairs must be linked in
            // order: for A, B, C first A-B, then B-C.
            if (previous != nullptr)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
        // A static's mnemonic moves the focus to the control after it.
        if (QLabel* label = buddyLabel(control);
            label != nullptr && !(control->style & SsNoPrefix) && hasMnemonic(control->text)) {
            // Takes the first later control that accepts focus. If there is none the label stays
            // without a buddy, and showText strips the mnemonic.
            for (std::size_t j = i + 1; j < children.size(); ++j) {
                QWidget* next = children[j]->widget.data();
                if (next != nullptr && next->focusPolicy() != Qt::NoFocus) {
                    label->setBuddy(next);
                    break;
                }
            }
            // The text shown at creation had its ampersand removed, as there was no buddy then;
            // now it is set again with it.
            showText(control);
        }
        // Radio buttons that check themselves exclude each other within a WS_GROUP run.
        if (platformStartsGroup(control))
            group = nullptr;
        if (control->control == ControlKind::RadioButton &&
            (control->style & 0x0F) == BS_AUTORADIOBUTTON) {
            // The group is made at the first self-checking button of a run and belongs to the
            // dialog's widget. A button that itself carries WS_GROUP has just reset the pointer,
            // so it joins the new group and not the one before.
            if (group == nullptr) {
                group = new QButtonGroup(dialog->widget.data());
                group->setExclusive(true);
            }
            group->addButton(static_cast<QAbstractButton*>(widget));
        }
        // Puts the box beneath its siblings, so that it neither covers nor takes clicks from the
        // controls it surrounds.
        if (control->control == ControlKind::GroupBox)
            widget->lower();
    }
    platformLabelControls(dialog);
}

// Asks the dialog to draw the button into the control's surface, then repaints just the area that
// was drawn. The control must be owner-drawn, since its widget is cast to a button without a
// check.
void platformSendDrawItem(PlatformWindow* control, UINT action)
{
    PlatformWindow* dialog = platformLive(control->parent);
    if (!control->alive || dialog == nullptr || !control->widget)
        return;
    auto* button = static_cast<QAbstractButton*>(control->widget.data());
    // Unseen, the dialog's drawing goes nowhere: its DC has no pixels to draw on.
    if (!platformWindowless)
        platformResizeSurface(control, button->size(), ButtonFace);
    UINT state = 0;
    if (button->isDown())
        state |= ODS_SELECTED;
    if (control->focused)
        state |= ODS_FOCUS;
    // isEnabled() is also false while a parent widget is disabled, so the button is then drawn
    // disabled although its own flag is clear.
    if (control->disabled || !button->isEnabled())
        state |= ODS_DISABLED;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(control->id);
    item.itemAction = action;
    item.itemState = state;
    item.hwndItem = control;
    item.rcItem = RECT{0, 0, button->width(), button->height()};
    // The gauge draws itself in some twenty tiles; the screen learns of them once, afterwards.
    QRect drawn;
    // The callback refers to the local rectangle, so the DC must be freed before this function
    // returns. The union is a bounding box: tiles 10 wide at x = 0 and x = 30 give one update 40
    // wide.
    item.hDC =
        platformSurfaceDc(&control->surface, platformWindowless ? QRect() : control->surface.rect(),
                          QPoint(0, 0), [&drawn](const QRect& area) { drawn |= area; });
    // The dialog may destroy the button while it handles the message; the guarded pointer then
    // turns null and the update is skipped.
    QPointer<QWidget> guarded = button;
    SendMessage(dialog, WM_DRAWITEM, static_cast<WPARAM>(control->id),
                reinterpret_cast<LPARAM>(&item));
    if (item.hDC != nullptr)
        platformFreeSurfaceDc(item.hDC);
    if (guarded && !drawn.isEmpty())
        guarded->update(drawn);
}

LRESULT platformControlProc(PlatformWindow* control, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The list controls are asked first because message numbers overlap: 0x0401 is BM_SETCHECK,
    // LB_ADDSTRING and CB_LIMITTEXT alike, and only the kind of control tells them apart.
    if (LRESULT listResult = 0;
        platformListControlMessage(control, message, wParam, lParam, &listResult))
        return listResult;
    switch (message) {
    case WM_SETTEXT:
        if (showsAlready(control, lParam ? reinterpret_cast<LPCSTR>(lParam) : ""))
            return TRUE;
        {
            const char* text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            // Must be worked out before the text is overwritten. The unseen edit needs it to send
            // EN_CHANGE only for a real difference, as QLineEdit does.
            const bool changed = control->text != text;
            control->text = text;
            if (control->control == ControlKind::OwnerDraw) {
                platformSendDrawItem(control, ODA_DRAWENTIRE);
            } else if (!platformWindowless) {
                showText(control);
            } else if (changed && control->control == ControlKind::Edit) {
                // A text nobody sees is neither laid out nor drawn; the dialog hears of the
                // change as it would from the edit.
                notify(control, EN_CHANGE);
            }
            platformAccessibleTextChanged(control);
            return TRUE;
        }
    case WM_GETTEXT:
        return CopyTextInto(controlText(control), reinterpret_cast<LPSTR>(lParam),
                            static_cast<int>(wParam));
    // Counts the bytes of the converted text, without a terminating zero.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(controlText(control).size());
    case WM_PAINT:
        if (control->control == ControlKind::OwnerDraw)
            platformSendDrawItem(control, ODA_DRAWENTIRE);
        control->invalid = QRect();
        return 0;
    case BM_GETCHECK:
        if ((control->control == ControlKind::CheckBox ||
             control->control == ControlKind::RadioButton) &&
            control->widget)
            return static_cast<QAbstractButton*>(control->widget.data())->isChecked() ? 1 : 0;
        return 0;
    case BM_SETCHECK:
        if ((control->control == ControlKind::CheckBox ||
             control->control == ControlKind::RadioButton) &&
            control->widget) {
            auto* button = static_cast<QAbstractButton*>(control->widget.data());
            // A self-checking radio button's group would refuse to clear the checked one.
            QButtonGroup* group = button->group();
            // Remembered so that exclusiveness is lifted only for clearing, and only where it was
            // on. Checking needs no such step: the group itself clears the button that was
            // checked.
            bool exclusive = group != nullptr && group->exclusive();
            if (exclusive && wParam == 0)
                group->setExclusive(false);
            // setChecked emits toggled but not clicked, so platformRadioChecked runs for a newly
            // checked radio button while the dialog gets no BN_CLICKED.
            button->setChecked(wParam != 0);
            if (exclusive && wParam == 0)
                group->setExclusive(true);
        }
        return 0;
    }
    return 0;
}

// Drops each marking ampersand and keeps the character after it, whatever it is: "Save && &Exit"
// becomes "Save & Exit". A lone ampersand at the end stays.
QString platformWithoutMnemonic(const QString& text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// A group box starts a group even without WS_GROUP, so radio buttons after it do not join those
// before it.
bool platformStartsGroup(const PlatformWindow* control)
{
    return (control->style & WS_GROUP) || control->control == ControlKind::GroupBox;
}
