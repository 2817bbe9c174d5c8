// SPDX-License-Identifier: MIT
// Message boxes. The box waits in the same loop as a modal dialog, so the program's timers and
// posted messages go on while it is open; only its owner is disabled.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <cstdio>
#include <string>

#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window_internal.h"

namespace
{

constexpr UINT ButtonMask = 0x000F;
constexpr UINT IconMask = 0x00F0;
constexpr UINT YesNoCancel = 0x0003;
constexpr UINT SecondDefault = 0x0100;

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
    bool second = (type & SecondDefault) != 0;
    switch (type & ButtonMask) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO:
    case YesNoCancel: return second ? IDNO : IDYES;
    }
    return IDOK;
}

} // namespace

void PlatformSetMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook() = std::move(hook);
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
    auto add = [&](const char* label, QMessageBox::ButtonRole role, int id) {
        answers.emplace_back(box->addButton(QString::fromUtf8(label), role), id);
    };
    switch (type & ButtonMask) {
    case MB_OKCANCEL:
        add("OK", QMessageBox::AcceptRole, IDOK);
        add("Abbrechen", QMessageBox::RejectRole, IDCANCEL);
        break;
    case MB_YESNO:
        add("Ja", QMessageBox::YesRole, IDYES);
        add("Nein", QMessageBox::NoRole, IDNO);
        break;
    case YesNoCancel:
        add("Ja", QMessageBox::YesRole, IDYES);
        add("Nein", QMessageBox::NoRole, IDNO);
        add("Abbrechen", QMessageBox::RejectRole, IDCANCEL);
        break;
    default: add("OK", QMessageBox::AcceptRole, IDOK); break;
    }
    std::size_t defaultIndex = (type & SecondDefault) && answers.size() > 1 ? 1 : 0;
    box->setDefaultButton(static_cast<QPushButton*>(answers[defaultIndex].first));
    if ((type & ButtonMask) == MB_OK)
        box->setEscapeButton(answers[0].first);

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
