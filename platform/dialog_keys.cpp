// SPDX-License-Identifier: MIT
// The dialog manager under the keyboard: Enter presses the focused push button or else the
// template's default, Escape cancels, the arrow keys move the check within a group of radio
// buttons, a group's tab stop goes with its check, a letter with Alt (or alone on a button)
// chooses the control whose mnemonic it is or else sounds the bell, focus given by the dialog
// selects an edit's text, and the dialog remembers its focused control across any
// deactivation.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/window_internal.h"

namespace
{

bool isTemplateDefault(const PlatformWindow* control)
{
    return control->control == ControlKind::PushButton &&
           (control->style & 0x0F) == BS_DEFPUSHBUTTON;
}

// The template's default push button; IDOK when it has none.
int templateDefaultId(const PlatformWindow* dialog, bool* enabled)
{
    *enabled = true;
    for (PlatformWindow* control : dialog->children) {
        if (control->alive && isTemplateDefault(control)) {
            *enabled = !control->disabled;
            return control->id;
        }
    }
    return IDOK;
}

// The control of the dialog that a widget belongs to (an edit inside a combo box belongs to
// the combo box), or nullptr.
PlatformWindow* controlOf(const PlatformWindow* dialog, const QWidget* widget)
{
    PlatformWindow* control = platformWindowOf(widget);
    if (control == nullptr || !control->alive || control->kind != WindowKind::Control ||
        control->parent != dialog)
        return nullptr;
    return control;
}

PlatformWindow* focusedControl(const PlatformWindow* dialog)
{
    return controlOf(dialog, QApplication::focusWidget());
}

// Enter presses the push button that has the focus; any other control leaves it to the
// template's default button.
void pressDefault(PlatformWindow* dialog, PlatformWindow* keyed)
{
    PlatformWindow* focused = keyed != nullptr ? keyed : focusedControl(dialog);
    int id = 0;
    bool enabled = true;
    if (focused != nullptr && focused->control == ControlKind::PushButton)
        id = focused->id;
    else
        id = templateDefaultId(dialog, &enabled);
    if (enabled)
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
}

// The thick frame of the default button: on the focused push button while one has the focus,
// else on the template's default.
void showDefaultFrame(PlatformWindow* dialog, const PlatformWindow* focusedButton)
{
    for (PlatformWindow* control : dialog->children) {
        if (!control->alive || control->control != ControlKind::PushButton || !control->widget)
            continue;
        bool framed =
            focusedButton != nullptr ? control == focusedButton : isTemplateDefault(control);
        auto* button = static_cast<QPushButton*>(control->widget.data());
        if (button->isDefault() != framed)
            button->setDefault(framed);
    }
}

void selectWholeText(PlatformWindow* control)
{
    QWidget* widget = control->widget.data();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget))
        lines->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// The radio buttons of the group that a control lies in: from a control with WS_GROUP (or a
// group box) up to the next one, in template order.
std::vector<PlatformWindow*> radioGroup(const PlatformWindow* dialog, const PlatformWindow* member)
{
    const auto& children = dialog->children;
    std::size_t at = 0;
    while (at < children.size() && children[at] != member)
        ++at;
    if (at == children.size())
        return {};
    std::size_t first = at;
    while (first > 0 && !platformStartsGroup(children[first]))
        --first;
    std::vector<PlatformWindow*> group;
    for (std::size_t i = first; i < children.size(); ++i) {
        if (i > first && platformStartsGroup(children[i]))
            break;
        if (children[i]->alive && children[i]->control == ControlKind::RadioButton)
            group.push_back(children[i]);
    }
    return group;
}

bool reachable(const PlatformWindow* control)
{
    return control->alive && !control->disabled && control->widget &&
           control->widget->isEnabled() && !control->widget->isHidden();
}

// Down and Right go to the next button of the group, Up and Left to the previous one, round
// at the ends; the button reached is clicked, as the dialog manager does.
bool moveInRadioGroup(PlatformWindow* dialog, PlatformWindow* radio, int key)
{
    int step = 0;
    if (key == Qt::Key_Down || key == Qt::Key_Right)
        step = 1;
    else if (key == Qt::Key_Up || key == Qt::Key_Left)
        step = -1;
    if (step == 0)
        return false;
    std::vector<PlatformWindow*> group = radioGroup(dialog, radio);
    int count = static_cast<int>(group.size());
    int at = 0;
    while (at < count && group[static_cast<std::size_t>(at)] != radio)
        ++at;
    for (int n = 1; n < count; ++n) {
        PlatformWindow* next =
            group[static_cast<std::size_t>(((at + step * n) % count + count) % count)];
        if (!reachable(next))
            continue;
        QPointer<QWidget> widget = next->widget;
        widget->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (widget)
            static_cast<QAbstractButton*>(widget.data())->click();
        break;
    }
    return true;
}

bool isButton(const PlatformWindow* control)
{
    return control != nullptr && (control->control == ControlKind::PushButton ||
                                  control->control == ControlKind::CheckBox ||
                                  control->control == ControlKind::RadioButton);
}

// The letter after a control's '&' ("&&" is a plain '&'), in lower case; null without one.
QChar mnemonicOf(const PlatformWindow* control)
{
    const QString text = platformToQt(control->text);
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// The first reachable button, or static that labels a control, whose mnemonic the letter is
// (a static with SS_NOPREFIX labels none).
PlatformWindow* mnemonicControl(const PlatformWindow* dialog, QChar letter)
{
    for (PlatformWindow* control : dialog->children) {
        if (!reachable(control) || mnemonicOf(control) != letter)
            continue;
        if (isButton(control))
            return control;
        if (auto* label = qobject_cast<QLabel*>(control->widget.data());
            label != nullptr && label->buddy() != nullptr && label->buddy()->isEnabled())
            return control;
    }
    return nullptr;
}

// A mnemonic chosen: a button is pressed as by its shortcut, a static gives the focus to the
// control after it. A letter that is no mnemonic of the dialog types nothing and beeps.
bool chooseMnemonic(PlatformWindow* dialog, const QKeyEvent* key)
{
    const QChar letter = platformKeyLetter(key);
    if (letter.isNull())
        return false;
    PlatformWindow* chosen = mnemonicControl(dialog, letter);
    if (chosen == nullptr)
        MessageBeep(0);
    else if (auto* label = qobject_cast<QLabel*>(chosen->widget.data()))
        label->buddy()->setFocus(Qt::ShortcutFocusReason);
    else
        static_cast<QAbstractButton*>(chosen->widget.data())->animateClick();
    return true;
}

} // namespace

QChar platformKeyLetter(const QKeyEvent* key)
{
    const QString text = key->text();
    QChar typed;
    if (!text.isEmpty())
        typed = text[0];
    else if (key->key() > 0x20 && key->key() <= 0xFF)
        typed = QChar(key->key());
    if (typed.isNull() || !typed.isPrint() || typed.isSpace())
        return QChar();
    return typed.toLower();
}

bool platformDialogKey(PlatformWindow* dialog, QWidget* target, const QKeyEvent* key)
{
    if (!dialog->alive)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    // Qt has pressed the button of a mnemonic before the key comes here.
    if (key->modifiers() & Qt::AltModifier)
        return chooseMnemonic(dialog, key);
    PlatformWindow* keyed = controlOf(dialog, target);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: pressDefault(dialog, keyed); return true;
    case Qt::Key_Escape:
        SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(0, BN_CLICKED));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (keyed != nullptr && keyed->control == ControlKind::RadioButton)
            return moveInRadioGroup(dialog, keyed, key->key());
        return false;
    }
    // A button takes no letters: they are mnemonics.
    if (isButton(keyed))
        return chooseMnemonic(dialog, key);
    return false;
}

void platformDialogFocusIn(PlatformWindow* dialog, QWidget* target, Qt::FocusReason reason)
{
    // Disabling the dialog takes the focus away; that is no choice of the user's.
    if (!dialog->alive || dialog->disabled)
        return;
    PlatformWindow* control = controlOf(dialog, target);
    if (control == nullptr)
        return;
    dialog->focusControl = control;
    showDefaultFrame(dialog, control->control == ControlKind::PushButton ? control : nullptr);
    // The keyboard and the dialog select the whole text; a click places the cursor, and a
    // program that sets the focus itself decides the selection itself.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ActiveWindowFocusReason || reason == Qt::ShortcutFocusReason)
        selectWholeText(control);
}

void platformDialogSetFocus(PlatformWindow* dialog, PlatformWindow* control)
{
    if (platformLive(control) == nullptr || !control->widget)
        return;
    dialog->focusControl = control;
    control->widget->setFocus(Qt::OtherFocusReason);
    selectWholeText(control);
    showDefaultFrame(dialog, control->control == ControlKind::PushButton ? control : nullptr);
}

void platformRestoreDialogFocus(PlatformWindow* dialog)
{
    PlatformWindow* control = platformLive(dialog->focusControl);
    if (control == nullptr || !dialog->alive || dialog->disabled || !reachable(control) ||
        control->parent != dialog)
        return;
    if (QApplication::focusWidget() == control->widget.data())
        return;
    control->widget->setFocus(Qt::ActiveWindowFocusReason);
}

void platformRadioChecked(PlatformWindow* control)
{
    PlatformWindow* dialog = platformLive(control->parent);
    if (dialog == nullptr || !control->widget)
        return;
    std::vector<PlatformWindow*> group = radioGroup(dialog, control);
    bool hasTabStop = false;
    for (PlatformWindow* member : group)
        hasTabStop = hasTabStop || (member->style & WS_TABSTOP);
    if (!hasTabStop)
        return;
    for (PlatformWindow* member : group) {
        if (member->widget)
            member->widget->setFocusPolicy(member == control ? Qt::StrongFocus : Qt::ClickFocus);
    }
}
