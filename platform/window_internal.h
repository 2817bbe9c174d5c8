// SPDX-License-Identifier: MIT
// Inside the platform only: what a window is, and what the window, queue, dialog and control
// files share. Qt allowed.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/window.h"

struct WindowClassRecord {
    WNDCLASS record{};
    std::string name;
    std::string menuName;
};

enum class WindowKind { Class, Dialog, Control };

enum class ShowState { Normal, Minimized, Maximized };

enum class ControlKind {
    None,
    PushButton,
    OwnerDraw,
    CheckBox,
    RadioButton,
    GroupBox,
    Edit,
    MultiLineEdit,
    Static,
    Frame,
    Generic,
};

struct PlatformWindow {
    WindowKind kind = WindowKind::Class;
    ControlKind control = ControlKind::None;
    bool alive = true;
    bool destroying = false;
    QPointer<QWidget> widget; // the client area
    QPointer<QWidget> frame;  // a top-level class window: holds the menu bar and the client
    const WindowClassRecord* windowClass = nullptr;
    WNDPROC windowProc = nullptr;
    DLGPROC dialogProc = nullptr;
    PlatformWindow* parent = nullptr;      // a child's parent, a top-level window's owner
    std::vector<PlatformWindow*> children; // creation order, which is the tab order
    std::vector<PlatformWindow*> owned;    // top-level windows it owns
    int id = 0;
    DWORD style = 0;
    bool disabled = false;
    std::string text; // Windows-1252
    // What an edit was last given to show, as it holds it: while the edit holds this very
    // text (a change of any kind would copy it) or its document is at this revision, showing
    // the same bytes again is nothing to do.
    QString shownText;
    int shownRevision = -1;
    // What assistive technology reads of it beyond what it shows (accessible.cpp).
    int progressValue = 0;    // an owner-drawn button that shows a progress
    int progressMaximum = -1; // none: not a progress bar
    QString progressMeaning;
    PlatformWindow* label = nullptr; // the static or group box that names a control
    bool namedByProgram = false;     // PlatformSetAccessibleName: no label then
    bool announcesText = false;      // a status field: its new texts are announced

    // Dialogs
    bool ended = false;
    int result = 0;
    int baseX = 4;
    int baseY = 8;
    PlatformWindow* disabledOwner = nullptr; // the owner a modal dialog disabled
    PlatformWindow* focusControl = nullptr;  // the control the dialog gives the focus back to

    // The persistent surface of class windows and owner-drawn buttons.
    QImage surface;
    QRect invalid; // what the next WM_PAINT has to draw; empty when valid
    bool erase = false;
    HDC ownDc = nullptr;
    bool shownOnce = false;
    bool focused = false;
    MINMAXINFO minMax{};
    // Where the program last put a top-level class window: its place as far as anyone knows
    // where the window system does not tell (Wayland).
    QPoint askedPlace;
    bool created = false; // WM_CREATE has been sent
    QSize reportedSize;   // the client size WM_SIZE told last
    // Kept here: the offscreen platform of the tests never changes a window's state.
    ShowState showState = ShowState::Normal;
    PlatformMenu* menu = nullptr;

    bool isChild() const { return kind == WindowKind::Control || (style & WS_CHILD) != 0; }
};

struct PlatformIcon {
    QIcon icon;
    QCursor cursor;
};

// Lifetime and lookup
void platformEnsureApp();
PlatformWindow* platformLive(HWND window);
PlatformWindow* platformNewWindow(WindowKind kind);
void platformAttachWidget(PlatformWindow* window, QWidget* widget);
PlatformWindow* platformWindowOf(const QWidget* widget); // nearest window up the tree
PlatformWindow* platformTopLevel(PlatformWindow* window);
std::vector<PlatformWindow*> platformLiveWindows();
void platformShutDownWindows();                // at exit: every window counts as gone
void platformActivate(PlatformWindow* window); // raises its top-level window and activates it
QWidget* platformTopWidget(const PlatformWindow* window); // the Qt window it lies in, or nullptr
// The window system's handle of the window's top-level widget, made on first use; nullptr
// when there is none (a window that is gone).
QWindow* platformNativeWindow(const PlatformWindow* window);

// The window system (window_system.cpp)
// Before QApplication: chooses X11 on a Wayland session that offers it, Wayland on one that
// does not (unless -platform or QT_QPA_PLATFORM chose), and turns a failure to start it into
// a German message and exit status 2.
void platformChooseWindowSystem(int argc, char** argv);
void platformWindowSystemStarted(); // right after QApplication
// false where the window system neither tells nor takes a window's place (Wayland).
bool platformKnowsWindowPlaces();

// Texts at the Qt boundary
QString platformToQt(const std::string& ansi);
std::string platformFromQt(const QString& text);
// A control's text without its mnemonic: '&' marks the mnemonic, "&&" is a plain '&'.
QString platformWithoutMnemonic(const QString& text);

// The queue
bool platformPeekMessage(MSG* message, bool takeQuit); // posted, then WM_QUIT, then WM_PAINT
void platformWaitForEvents();
void platformFlushDeletes();
void platformForgetWindow(PlatformWindow* window); // its timers and queued messages
bool platformQuitPending();
// One exchange without a window (--send): boxes are printed, signals end the dialogs.
extern bool platformWindowless;
// The command line named Qt's platform itself (-platform): it is left to choose.
extern bool platformPlatformOptionGiven;
void platformNoteCursor(const QPoint& global); // the mouse position queued messages carry

// Procedures
LRESULT platformDefaultWindowText(PlatformWindow* window, UINT message, WPARAM wParam,
                                  LPARAM lParam);
LRESULT platformDefaultDialog(PlatformWindow* dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT platformControlProc(PlatformWindow* control, UINT message, WPARAM wParam, LPARAM lParam);
void platformShowDialogText(PlatformWindow* dialog);

// Controls
PlatformWindow* platformCreateControl(PlatformWindow* dialog, const DialogItemTemplate& item);
void platformSendDrawItem(PlatformWindow* control, UINT action);
void platformLinkControls(PlatformWindow* dialog); // tab order and mnemonics
QRect platformDialogRect(const PlatformWindow* dialog, int x, int y, int cx, int cy);

// Menus
void platformSetMenuBar(PlatformWindow* window, QWidget* bar); // nullptr takes the bar away
void platformForgetMenu(PlatformWindow* window);               // at the window's end
// Selects a menu bar from the keyboard, as Alt pressed and released alone does: the first
// title highlighted, no menu open; Escape leaves it. false when there is no bar to select.
bool platformSelectMenuBar(QWidget* bar);

// Assistive technology: Qt's accessibility interfaces for our windows (accessible.cpp)
void platformInstallAccessibility();
// The dialog's labels, descriptions and radio groups as a screen reader reads them (after
// the controls are made and placed).
void platformLabelControls(PlatformWindow* dialog);
// A control was given a new text (WM_SETTEXT that changed it).
void platformAccessibleTextChanged(PlatformWindow* control);
// A top-level window became active: what it has still to announce is said now.
void platformAccessibleActivated(PlatformWindow* window);

// Painting
void platformPaintNow(PlatformWindow* window);
// Fills the invalid part of a class window's surface with its class background; false when
// the class has none.
bool platformEraseInvalid(PlatformWindow* window);
// Shows the part of the window's surface that Qt asks the widget to paint.
void platformShowSurface(PlatformWindow* window, QWidget* widget, const QRect& area);
void platformResizeSurface(PlatformWindow* window, QSize size, QColor fill);
QColor platformBackground(const PlatformWindow* window);

// The dialog manager's keys and focus (dialog_keys.cpp)
// The dialog's answer to a key of one of its controls or of itself; true when it took it.
bool platformDialogKey(PlatformWindow* dialog, QWidget* target, const QKeyEvent* key);
// A control of the dialog got the focus: it is remembered, an edit given the focus by the
// keyboard or the dialog has its text selected, a push button becomes the default.
void platformDialogFocusIn(PlatformWindow* dialog, QWidget* target, Qt::FocusReason reason);
// A control that begins a group of the dialog (WS_GROUP, or a group box): radio buttons
// exclude each other, and the arrow keys move, within one group.
bool platformStartsGroup(const PlatformWindow* control);
// Focus that the dialog gives: at opening and on a return of activation.
void platformDialogSetFocus(PlatformWindow* dialog, PlatformWindow* control);
void platformRestoreDialogFocus(PlatformWindow* dialog);
// A radio button of a group with a tab stop was checked: the tab stop goes with the check.
void platformRadioChecked(PlatformWindow* control);
// The character a key would choose a mnemonic with, in lower case; a null QChar for a key
// that types nothing or only blank space (Space, Tab, the arrows, ...).
QChar platformKeyLetter(const QKeyEvent* key);

// Activation (window_activation.cpp)
// A dialog or message box that its owner's activation goes on to while the owner is disabled.
void platformNotePopup(QWidget* popup, PlatformWindow* owner);
// The popup that activation reaching a disabled top-level window goes on to: of the enabled,
// visible popups it owns (directly or through its dialogs), the one active last; nullptr when
// the window is enabled or has none.
QWidget* platformActivationTarget(PlatformWindow* window);
// Called when a top-level widget gained or lost activation.
void platformActivationChanged(QWidget* top);
