// SPDX-License-Identifier: MIT
// Message boxes. The box waits in the same loop as a modal dialog, so the program's timers and
// posted messages go on while it is open; only its owner is disabled.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window_internal.h"

namespace
{

constexpr UINT ButtonMask = 0x000F;
constexpr UINT IconMask = 0x00F0;
constexpr UINT DefaultMask = 0x0F00;

// The buttons of each kind of box, as the desktop's German boxes label them: each with its
// letter, but OK, and Abbrechen where it cancels (Escape does that).
struct Answer {
    const char* label;
    QMessageBox::ButtonRole role;
    int id;
};
struct ButtonSet {
    UINT buttons;
    Answer answers[3];
    int count;
};
const ButtonSet buttonSets[] = {
    {MB_OK, {{"OK", QMessageBox::AcceptRole, IDOK}}, 1},
    {MB_OKCANCEL,
     {{"OK", QMessageBox::AcceptRole, IDOK}, {"Abbrechen", QMessageBox::RejectRole, IDCANCEL}},
     2},
    // No button cancels: Escape answers nothing, and the three keep their order.
    {MB_ABORTRETRYIGNORE,
     {{"&Abbrechen", QMessageBox::ActionRole, IDABORT},
      {"&Wiederholen", QMessageBox::ActionRole, IDRETRY},
      {"&Ignorieren", QMessageBox::ActionRole, IDIGNORE}},
     3},
    {MB_YESNOCANCEL,
     {{"&Ja", QMessageBox::YesRole, IDYES},
      {"&Nein", QMessageBox::NoRole, IDNO},
      {"Abbrechen", QMessageBox::RejectRole, IDCANCEL}},
     3},
    {MB_YESNO, {{"&Ja", QMessageBox::YesRole, IDYES}, {"&Nein", QMessageBox::NoRole, IDNO}}, 2},
    {MB_RETRYCANCEL,
     {{"&Wiederholen", QMessageBox::AcceptRole, IDRETRY},
      {"Abbrechen", QMessageBox::RejectRole, IDCANCEL}},
     2},
};

const ButtonSet& buttonSetFor(UINT type)
{
    for (const ButtonSet& set : buttonSets) {
        if (set.buttons == (type & ButtonMask))
            return set;
    }
    return buttonSets[0];
}

// MB_DEFBUTTON1 to 3: the answer Enter gives.
int defaultIndex(const ButtonSet& set, UINT type)
{
    return std::min(static_cast<int>((type & DefaultMask) >> 8), set.count - 1);
}

// A letter that no button's mnemonic has, typed alone or with Alt, sounds the bell; Qt's box
// answers the others itself.
class LetterWatch : public QObject
{
  public:
    explicit LetterWatch(QMessageBox* box) : QObject(box), box_(box) {}

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object != box_ || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) ||
            platformKeyLetter(key).isNull())
            return false;
        for (QAbstractButton* button : box_->buttons()) {
            const QKeySequence mnemonic = button->shortcut();
            if (!mnemonic.isEmpty() && mnemonic[0].key() == key->key())
                return false;
        }
        MessageBeep(0);
        return true;
    }

  private:
    QMessageBox* box_;
};

int beeps = 0;

MessageBoxHook& messageBoxHook()
{
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon iconFor(UINT type)
{
    switch (type & IconMask) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The caption as given. The window system would put the program's name into an empty
// title, so an empty caption is shown as a blank one.
QString boxCaption(LPCSTR caption)
{
    QString shown = platformToQt(caption ? caption : "");
    return shown.isEmpty() ? QStringLiteral(" ") : shown;
}

QString boxText(LPCSTR text)
{
    QString shown = platformToQt(text ? text : "");
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// Without a window a box is printed, caption first, and answered as Enter would answer it;
// its owner first hears that a box is up, as a modal loop going idle tells it.
int printBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (owner != nullptr)
        SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
    std::string lines;
    for (const char* p = text ? text : ""; *p != '\0'; ++p) {
        if (!(p[0] == '\r' && p[1] == '\n'))
            lines += *p;
    }
    std::string shown = AnsiToUtf8(lines);
    std::printf("%s: %s\n", AnsiToUtf8(caption ? caption : "").c_str(), shown.c_str());
    std::fflush(stdout);
    const ButtonSet& set = buttonSetFor(type);
    return set.answers[defaultIndex(set, type)].id;
}

} // namespace

void PlatformSetMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook() = std::move(hook);
}

void MessageBeep(UINT)
{
    ++beeps;
    if (qApp != nullptr)
        QApplication::beep();
}

int PlatformBeeps()
{
    return beeps;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (MessageBoxHook hook = messageBoxHook())
        return hook(owner, text ? text : "", caption ? caption : "", type);
    if (platformWindowless)
        return printBox(owner, text, caption, type);
    platformEnsureApp();

    auto* box = new QMessageBox;
    box->setWindowTitle(boxCaption(caption));
    box->setTextFormat(Qt::PlainText);
    box->setText(boxText(text));
    box->setIcon(iconFor(type));

    std::vector<std::pair<QAbstractButton*, int>> answers;
    const ButtonSet& set = buttonSetFor(type);
    for (int i = 0; i < set.count; ++i) {
        const Answer& answer = set.answers[i];
        answers.emplace_back(box->addButton(QString::fromUtf8(answer.label), answer.role),
                             answer.id);
    }
    box->setDefaultButton(static_cast<QPushButton*>(answers[defaultIndex(set, type)].first));
    if ((type & ButtonMask) == MB_OK)
        box->setEscapeButton(answers[0].first);
    box->installEventFilter(new LetterWatch(box));

    int result = 0;
    auto answered =
        QObject::connect(box, &QMessageBox::buttonClicked, box, [&](QAbstractButton* clicked) {
            for (const auto& [button, id] : answers) {
                if (button == clicked)
                    result = id;
            }
        });

    PlatformWindow* ownerWindow = platformTopLevel(platformLive(owner));
    bool disabledOwner = false;
    if (ownerWindow != nullptr && !ownerWindow->disabled) {
        EnableWindow(ownerWindow, FALSE);
        disabledOwner = true;
    }
    if (QWindow* ownerHandle = platformNativeWindow(ownerWindow)) {
        box->winId();
        if (box->windowHandle() != nullptr)
            box->windowHandle()->setTransientParent(ownerHandle);
    }
    platformNotePopup(box, ownerWindow);
    box->show();
    box->activateWindow();
    while (result == 0 && box->isVisible()) {
        platformFlushDeletes();
        MSG message;
        if (platformPeekMessage(&message, false)) {
            DispatchMessage(&message);
            continue;
        }
        if (platformQuitPending())
            break;
        platformWaitForEvents();
    }
    QObject::disconnect(answered);
    box->hide();
    box->deleteLater();
    if (disabledOwner && ownerWindow->alive)
        EnableWindow(ownerWindow, TRUE);
    // Activation goes back to the owner, or on to the dialog that keeps the owner disabled.
    if (platformLive(ownerWindow) != nullptr && ownerWindow->widget &&
        ownerWindow->widget->isVisible())
        platformActivate(ownerWindow);
    return result;
}
