// SPDX-License-Identifier: MIT
// Dialogs built from templates: the frame, dialog units, the modal loop and the default
// handling of what the dialog procedure leaves alone.
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <string>

#include "platform/gdi_internal.h"
#include "platform/resource.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window_internal.h"

namespace
{

// Turns dialog templates into live windows and runs them, either modally in DialogBox or, through
// CreateDialog, in whatever loop the caller has. Both go through buildDialog, initDialog and
// showDialog in that order, and the procedure may end or destroy the dialog at any of the messages
// sent on the way, which is why alive and ended are tested between the steps. EndDialog only marks
// and hides the dialog; DialogBox sees the mark, leaves its loop and destroys the window. The item
// functions at the end find their control through GetDlgItem and do nothing much when it is
// missing.
DialogHook& dialogHook()
{
    static DialogHook hook;
    return hook;
}

// The faces of the original desktop are not installed here; each maps to a look-alike.
QFont templateFont(const DialogTemplate* dialogTemplate)
{
    QFont::StyleHint hint = QFont::SansSerif;
    QFont font(platformFaceFamily(
        QString::fromLatin1(dialogTemplate->faceName ? dialogTemplate->faceName : ""), &hint));
    font.setStyleHint(hint);
    int points = dialogTemplate->pointSize > 0 ? dialogTemplate->pointSize : 8;
    // Points become pixels at a fixed 96 per inch, whatever the screen reports: 8 points give
    // 10.67, rounded to 11.
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    return font;
}

// Rounds to the nearest pixel, halves away from zero: 7 units at base 6 and divisor 4 are 10.5 and
// give 11.
int scaled(int units, int base, int divisor)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

// The frame of a dialog. It also watches its controls: their keys and focus go to the
// dialog manager (dialog_keys.cpp) first, whichever control has the focus.
class DialogWidget : public QWidget
{
  public:
    DialogWidget(PlatformWindow* dialog, Qt::WindowFlags flags)
        : QWidget(nullptr, flags), dialog_(dialog)
    {
        // The frame filters itself too, so keys that land on it rather than on a control take the
        // same way.
        installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Events can still arrive once the dialog is no longer alive, and the cast below holds
        // only for widgets.
        if (!dialog_->alive || !object->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(object);
        // A true result stops the key here, and the control never sees it. Focus events below are
        // only noted and go on to the control.
        if (event->type() == QEvent::KeyPress)
            return platformDialogKey(dialog_, target, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn)
            platformDialogFocusIn(dialog_, target, static_cast<QFocusEvent*>(event)->reason());
        return false;
    }

  protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Only EndDialog ends a dialog: closing the frame asks its procedure.
        event->ignore();
        // While the frame is disabled, as DialogBox does to an owner, a close request is dropped.
        if (dialog_->alive && !dialog_->disabled)
            SendMessage(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    // Activation coming back gives the focus back to the control that had it.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // The event comes for losing activation as well; only the gain may restore the focus.
        if (event->type() == QEvent::ActivationChange && dialog_->alive && isActiveWindow())
            platformRestoreDialogFocus(dialog_);
    }

  private:
    PlatformWindow* dialog_;
};

Qt::WindowFlags dialogFlags(DWORD style)
{
    // CustomizeWindowHint switches off Qt's default decorations, so the frame gets just the hints
    // added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // WS_CAPTION consists of two bits that also stand alone as WS_BORDER and WS_DLGFRAME, so both
    // must be set for a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    else if (!(style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | DS_MODALFRAME)))
        flags |= Qt::FramelessWindowHint;
    if (style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

PlatformWindow* buildDialog(const DialogTemplate* dialogTemplate, HWND owner, DLGPROC procedure)
{
    // The owner passed in may be a control; the dialog is attached to its top-level window.
    PlatformWindow* ownerWindow = platformTopLevel(platformLive(owner));
    PlatformWindow* dialog = platformNewWindow(WindowKind::Dialog);
    dialog->dialogProc = procedure;
    dialog->style = dialogTemplate->style;
    dialog->text = dialogTemplate->caption ? dialogTemplate->caption : "";
    if (ownerWindow != nullptr) {
        dialog->parent = ownerWindow;
        ownerWindow->owned.push_back(dialog);
    }
    auto* widget = new DialogWidget(dialog, dialogFlags(dialogTemplate->style));
    platformAttachWidget(dialog, widget);
    widget->setWindowTitle(platformToQt(dialog->text));

    QFont font =
        (dialogTemplate->style & DS_SETFONT) ? templateFont(dialogTemplate) : platformSystemFont();
    widget->setFont(font);
    QFontMetrics metrics(font);
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of the 52 letters: an advance of 364 pixels gives 7. Both bases must be
    // set before platformDialogRect, which reads them, and are kept at 1 or more so that no size
    // collapses to zero.
    dialog->baseX =
        std::max(1, static_cast<int>(std::lround(metrics.horizontalAdvance(alphabet) / 52.0)));
    dialog->baseY = std::max(1, metrics.height());

    QRect area = platformDialogRect(dialog, dialogTemplate->x, dialogTemplate->y,
                                    dialogTemplate->cx, dialogTemplate->cy);
    // Template positions count from the top left of the owner's client area, or of the primary
    // screen when there is no owner.
    QPoint origin = ownerWindow != nullptr && ownerWindow->widget
                        ? ownerWindow->widget->mapToGlobal(QPoint(0, 0))
                        : QGuiApplication::primaryScreen()->geometry().topLeft();
    widget->move(origin + area.topLeft());
    QSize client = area.size().expandedTo(QSize(1, 1));
    if (dialogTemplate->style & WS_THICKFRAME)
        widget->resize(client);
    else
        widget->setFixedSize(client);

    for (int i = 0; i < dialogTemplate->itemCount && dialogTemplate->items != nullptr; ++i)
        platformCreateControl(dialog, dialogTemplate->items[i]);
    // Runs after the loop because linking needs all controls to exist.
    platformLinkControls(dialog);

    if (QWindow* ownerHandle = platformNativeWindow(ownerWindow)) {
        widget->winId();
        if (widget->windowHandle() != nullptr)
            widget->windowHandle()->setTransientParent(ownerHandle);
    }
    return dialog;
}

PlatformWindow* firstTabStop(PlatformWindow* dialog)
{
    // Asks isHidden and not isVisible: the dialog is not shown yet, so no control is visible, but
    // only those hidden on purpose must be skipped.
    for (PlatformWindow* control : dialog->children) {
        if (control->alive && (control->style & WS_TABSTOP) && !control->disabled &&
            control->widget && !control->widget->isHidden())
            return control;
    }
    return nullptr;
}

// FALSE when the procedure destroyed the dialog inside WM_INITDIALOG.
bool initDialog(PlatformWindow* dialog)
{
    PlatformWindow* first = firstTabStop(dialog);
    LRESULT focusFirst = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    if (!dialog->alive)
        return false;
    // A nonzero answer asks for the default focus; zero means the procedure has chosen its own.
    // The control is checked again since the procedure may have destroyed it.
    if (focusFirst && platformLive(first) && first->widget)
        platformDialogSetFocus(dialog, first);
    return true;
}

// Unseen (no window: one exchange from the command line), a dialog is never shown, so that
// nothing is painted and no text laid out; its owner-drawn controls are asked for their first
// picture all the same, as showing them would, since the dialog may count on it.
void drawUnseenControls(PlatformWindow* dialog)
{
    for (PlatformWindow* control : dialog->children) {
        if (control->alive && control->control == ControlKind::OwnerDraw &&
            (control->style & WS_VISIBLE) && !control->shownOnce) {
            // Set before the message goes out, so that a nested pass does not ask for the first
            // picture twice.
            control->shownOnce = true;
            platformSendDrawItem(control, ODA_DRAWENTIRE);
        }
    }
}

void showDialog(PlatformWindow* dialog, bool show)
{
    if (show && dialog->widget && platformWindowless) {
        drawUnseenControls(dialog);
    } else if (show && dialog->widget) {
        platformNotePopup(dialog->widget, platformLive(dialog->parent));
        dialog->widget->show();
        platformActivate(dialog);
    }
    // Reached for windowless dialogs and for those created without WS_VISIBLE too. The copy keeps
    // the running hook intact if it installs another one.
    DialogHook hook = dialogHook();
    if (hook && dialog->alive)
        hook(dialog);
}

// The owner is enabled again if this dialog disabled it, and activation goes back to it: to
// the owner, or on to the dialog that still keeps the owner disabled.
void restoreOwner(PlatformWindow* dialog)
{
    PlatformWindow* owner = dialog->disabledOwner;
    // Forgotten before the owner is enabled, since DialogBox calls this again after EndDialog; the
    // second call must not enable an owner that something else has disabled meanwhile.
    dialog->disabledOwner = nullptr;
    if (owner != nullptr && owner->alive)
        EnableWindow(owner, TRUE);
    owner = platformLive(dialog->parent);
    // After EndDialog has hidden the frame this is false, so the second call does not activate the
    // owner again.
    bool wasShown = dialog->widget && dialog->widget->isVisible();
    if (wasShown && owner != nullptr && owner->widget && owner->widget->isVisible())
        platformActivate(owner);
}

} // namespace

QRect platformDialogRect(const PlatformWindow* dialog, int x, int y, int cx, int cy)
{
    // A unit is a quarter of baseX across and an eighth of baseY down: with bases 7 and 16, a size
    // of 40 by 14 units becomes 70 by 28 pixels.
    return QRect(scaled(x, dialog->baseX, 4), scaled(y, dialog->baseY, 8),
                 scaled(cx, dialog->baseX, 4), scaled(cy, dialog->baseY, 8));
}

void PlatformSetDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

LRESULT platformDefaultDialog(PlatformWindow* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return platformDefaultWindowText(dialog, message, wParam, lParam);
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(dialog, WM_CLOSE, 0, 0);
        return 0;
    // Closing reaches the procedure as a click on Cancel. Nothing here ends the dialog; the
    // procedure has to call EndDialog.
    case WM_CLOSE: SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(0, BN_CLICKED)); return 0;
    }
    return 0;
}

// Returns the result given to EndDialog, or -1 when the template is not found or the procedure
// destroys the dialog during WM_INITDIALOG.
int DialogBox(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC procedure)
{
    platformEnsureApp();
    const DialogTemplate* dialogTemplate = PlatformFindDialog(templateName);
    if (dialogTemplate == nullptr)
        return -1;
    PlatformWindow* dialog = buildDialog(dialogTemplate, owner, procedure);
    if (!initDialog(dialog))
        return -1;
    // EndDialog was called during WM_INITDIALOG: the dialog is never shown and its owner never
    // disabled.
    if (dialog->ended) {
        int result = dialog->result;
        DestroyWindow(dialog);
        return result;
    }
    PlatformWindow* ownerWindow = platformLive(dialog->parent);
    // An owner already disabled is not recorded, so a nested dialog cannot enable it while an
    // outer one still holds it.
    if (ownerWindow != nullptr && !ownerWindow->disabled) {
        EnableWindow(ownerWindow, FALSE);
        dialog->disabledOwner = ownerWindow;
    }
    showDialog(dialog, true);
    while (dialog->alive && !dialog->ended) {
        platformFlushDeletes();
        MSG message;
        if (platformPeekMessage(&message, false)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
            continue;
        }
        // WM_QUIT stays queued for the loop that waits outside the dialog.
        if (platformQuitPending())
            break;
        platformWaitForEvents();
    }
    // Read before the window is destroyed. restoreOwner matters here when a quit ended the loop,
    // as EndDialog has not run then.
    int result = dialog->result;
    restoreOwner(dialog);
    DestroyWindow(dialog);
    return result;
}

// Returns at once and leaves the owner enabled; the caller's message loop serves the dialog.
HWND CreateDialog(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC procedure)
{
    platformEnsureApp();
    const DialogTemplate* dialogTemplate = PlatformFindDialog(templateName);
    if (dialogTemplate == nullptr)
        return nullptr;
    PlatformWindow* dialog = buildDialog(dialogTemplate, owner, procedure);
    if (!initDialog(dialog))
        return nullptr;
    // A dialog ended during WM_INITDIALOG stays hidden, yet its handle is still returned while it
    // is alive.
    if (!dialog->ended)
        showDialog(dialog, (dialogTemplate->style & WS_VISIBLE) != 0);
    return platformLive(dialog);
}

// The window outlives this call, so the procedure can go on using it. A dialog from CreateDialog
// is hidden but not destroyed.
BOOL EndDialog(HWND handle, int result)
{
    PlatformWindow* dialog = platformLive(handle);
    if (dialog == nullptr || dialog->kind != WindowKind::Dialog)
        return FALSE;
    dialog->result = result;
    dialog->ended = true;
    // The owner comes back first, so that it is what becomes active when the dialog goes.
    restoreOwner(dialog);
    if (dialog->widget)
        dialog->widget->hide();
    return TRUE;
}

HWND GetDlgItem(HWND handle, int id)
{
    PlatformWindow* dialog = platformLive(handle);
    if (dialog == nullptr)
        return nullptr;
    // Searches direct children only; if an id occurs twice, the first live one wins.
    for (PlatformWindow* child : dialog->children) {
        if (child->alive && child->id == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND handle)
{
    PlatformWindow* control = platformLive(handle);
    return control != nullptr && control->isChild() ? control->id : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    if (HWND control = GetDlgItem(dialog, id))
        SetWindowText(control, text);
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    // Emptied first, so a missing control leaves an empty string and not the buffer's old content.
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return 0;
    return static_cast<UINT>(GetWindowText(control, buffer, size));
}

BOOL PlatformDlgItemTextFits(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return TRUE;
    LRESULT length = SendMessage(control, WM_GETTEXTLENGTH, 0, 0);
    // One more than the length for the NUL; a negative length counts as 0.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    // The text crosses from Qt here as it does for GetDlgItemText; a conversion that had to
    // put '?' for a character counts.
    const unsigned long before = Utf8ToAnsiLosses();
    SendMessage(control, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                reinterpret_cast<LPARAM>(text.data()));
    return Utf8ToAnsiLosses() == before ? TRUE : FALSE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    // A missing control gives 0, the same as a real answer of 0, so IsDlgButtonChecked reports it
    // as unchecked.
    return control != nullptr ? SendMessage(control, message, wParam, lParam) : 0;
}

// Converts each edge on its own, so a width can differ from the same width scaled directly: at
// baseX 6, edges 1 and 4 become 2 and 6, 4 pixels apart, while 3 units alone give 5.
BOOL MapDialogRect(HWND handle, RECT* rect)
{
    PlatformWindow* dialog = platformLive(handle);
    if (dialog == nullptr || dialog->kind != WindowKind::Dialog || rect == nullptr)
        return FALSE;
    *rect = RECT{scaled(rect->left, dialog->baseX, 4), scaled(rect->top, dialog->baseY, 8),
                 scaled(rect->right, dialog->baseX, 4), scaled(rect->bottom, dialog->baseY, 8)};
    return TRUE;
}

void CheckDlgButton(HWND dialog, int id, UINT check)
{
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}
