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
    ToolTipAsker(PlatformWindow* control, QObject* parent) : QObject(parent), control_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !control_->alive || control_->parent == nullptr)
            return false;
        TOOLTIPTEXT ask{};
        ask.hdr.hwndFrom = control_;
        ask.hdr.idFrom = static_cast<UINT>(control_->id);
        ask.hdr.code = TTN_NEEDTEXT;
        SendMessage(control_->parent, WM_NOTIFY, static_cast<WPARAM>(control_->id),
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
    PlatformWindow* control_;
};

} // namespace

BOOL EnableControlToolTip(HWND handle)
{
    PlatformWindow* control = platformLive(handle);
    if (control == nullptr || !control->widget || control->kind != WindowKind::Control)
        return FALSE;
    QWidget* widget = control->widget.data();
    auto* asker = new ToolTipAsker(control, widget);
    widget->installEventFilter(asker);
    for (QWidget* part : widget->findChildren<QWidget*>())
        part->installEventFilter(asker);
    return TRUE;
}
