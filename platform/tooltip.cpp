// SPDX-License-Identifier: MIT
// Tooltips on controls whose text the dialog gives at the moment the tip is shown, so that a
// list box can name what is in view now.
#include <QEvent>
#include <QHelpEvent>
#include <QObject>
#include <QToolTip>

#include "platform/dialog.h"
#include "platform/window_internal.h"

namespace
{

class ToolTipAsker : public QObject
{
  public:
    ToolTipAsker(HWND control, QObject* parent) : QObject(parent), handle_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        // Looked up again each time: the control may be gone before its widget.
        PlatformWindow* control = platformLive(handle_);
        if (control == nullptr || control->parent == nullptr)
            return false;
        TOOLTIPTEXT ask{};
        ask.hdr.hwndFrom = control;
        ask.hdr.idFrom = static_cast<UINT>(control->id);
        ask.hdr.code = TTN_NEEDTEXT;
        SendMessage(control->parent, WM_NOTIFY, static_cast<WPARAM>(control->id),
                    reinterpret_cast<LPARAM>(&ask));
        ask.szText[sizeof ask.szText - 1] = '\0';
        auto* help = static_cast<QHelpEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (ask.szText[0] == '\0')
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), platformToQt(ask.szText), widget);
        return true;
    }

  private:
    HWND handle_;
};

} // namespace

BOOL EnableControlToolTip(HWND handle)
{
    PlatformWindow* control = platformLive(handle);
    if (control == nullptr || !control->widget || control->kind != WindowKind::Control)
        return FALSE;
    QWidget* widget = control->widget.data();
    auto* asker = new ToolTipAsker(handle, widget);
    widget->installEventFilter(asker);
    for (QWidget* part : widget->findChildren<QWidget*>())
        part->installEventFilter(asker);
    return TRUE;
}
