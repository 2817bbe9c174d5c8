// SPDX-License-Identifier: MIT
// Dialogs built from templates, and their controls.
//
//   DialogBox(instance, name, owner, procedure)   modal: builds the dialog from the template
//       (name matched without regard to case), disables the owner, sends WM_INITDIALOG
//       (TRUE: the first tab stop takes the focus), runs until EndDialog, enables the owner
//       and returns the EndDialog result; -1 when the template is missing or the dialog
//       cannot be created (nothing is shown then)
//   CreateDialog(instance, name, owner, procedure)  the same dialog, modeless; nullptr on failure
//   EndDialog(dialog, result)           ends the modal loop after the current message
//   GetDlgItem(dialog, id)              the control, or nullptr
//   GetDlgCtrlID(control)               the control's id, 0 for none
//   SetDlgItemText, GetDlgItemText      GetDlgItemText copies at most size-1 bytes; returns
//                                       the count
//   SendDlgItemMessage                  SendMessage to the control; 0 when it is missing
//   PlatformDlgItemTextFits(dialog, id) TRUE when the control's text is wholly Windows-1252:
//                                       FALSE when GetDlgItemText would give '?' for a
//                                       character typed or pasted (an emoji, CJK); TRUE for
//                                       a missing control
//   AddDlgItemStrings(dialog, id, texts, count)  adds the texts to a list or combo box as
//                                       that many LB_ADDSTRING / CB_ADDSTRING would, in one
//                                       go (a box of thousands fills at once); nothing when
//                                       the control is missing or is neither
//   MapDialogRect(dialog, rect)         dialog units of that dialog's font to pixels, in place
//   CheckDlgButton, IsDlgButtonChecked  a check box's or radio button's state (0 or 1); also
//                                       as BM_SETCHECK / BM_GETCHECK to the control
//   EnableControlToolTip(control)       when the pointer rests on the control, its dialog is
//                                       sent WM_NOTIFY (wParam the control's id, lParam a
//                                       TOOLTIPTEXT with code TTN_NEEDTEXT); the text it leaves
//                                       in szText is shown, nothing when it stays empty.
//                                       FALSE for what is not a control
//
// Controls report to their dialog with WM_COMMAND: wParam = control id, LOWORD(lParam) = 0,
// HIWORD(lParam) = notification code. Enter presses the push button that has the focus, else
// the template's default push button (WM_COMMAND with its id, or IDOK when there is none);
// the button Enter would press has the thick frame. Escape and the system menu's Close send
// WM_COMMAND with IDCANCEL. Tab and Shift+Tab walk the tab stops in template order; a group
// of radio buttons (from WS_GROUP to the next WS_GROUP) with a tab stop is one stop, on its
// checked button, and the arrow keys click the next or previous button of the group. Focus
// that the dialog gives an edit (at opening, by Tab, when activation returns) selects its
// text; the dialog gives the focus back to the control that had it after any deactivation. Setting
// the text of an owner-drawn button sends one WM_DRAWITEM (ODA_DRAWENTIRE) before the call returns;
// pressing, releasing and focusing it send one each (ODA_SELECT, ODA_FOCUS); showing it the first
// time sends one (ODA_DRAWENTIRE).
#pragma once

#include "platform/types.h"

// Tooltips asked of the dialog
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT TTN_NEEDTEXT = static_cast<UINT>(-520);
struct NMHDR {
    HWND hwndFrom;
    UINT idFrom;
    UINT code;
};
struct TOOLTIPTEXT {
    NMHDR hdr;
    char szText[80];
};

// Dialog styles
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;

// Button styles
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_OWNERDRAW = 0x000B;

// Edit styles
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

// Static styles
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_WHITEFRAME = 0x0009;

// Owner drawing
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_FOCUS = 0x0010;

// Button messages
// List boxes, one item high: LB_GETTOPINDEX is the item in view. Results LB_ERR on failure.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr UINT LB_ADDSTRING = 0x0401;
constexpr UINT LB_SETCURSEL = 0x0407;
constexpr UINT LB_GETCURSEL = 0x0409;
constexpr UINT LB_GETCOUNT = 0x040C;
constexpr UINT LB_GETTOPINDEX = 0x040F;
constexpr UINT LB_SETTOPINDEX = 0x0418;
constexpr LRESULT LB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;

// Drop-down combo boxes with an edit field; CBS_SORT keeps the list sorted without regard
// to case. CB_FINDSTRINGEXACT (wParam: the item after which to start, -1 for the top;
// lParam: the text) searches without regard to case and wraps round. Results CB_ERR on
// failure.
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
constexpr UINT CB_LIMITTEXT = 0x0401;
constexpr UINT CB_ADDSTRING = 0x0403;
constexpr UINT CB_DELETESTRING = 0x0404;
constexpr UINT CB_GETCOUNT = 0x0406;
constexpr UINT CB_GETLBTEXT = 0x0408;
constexpr UINT CB_FINDSTRINGEXACT = 0x0418;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;

// Edits: EM_LIMITTEXT (wParam: the most characters the user may type; 0 for no limit).
constexpr UINT EM_LIMITTEXT = 0x0415;

// Radio buttons: checks id and clears the others of first..last.
void CheckRadioButton(HWND dialog, int first, int last, int id);

constexpr UINT BM_GETCHECK = 0x0400;
constexpr UINT BM_SETCHECK = 0x0401;

// Notifications
constexpr WORD BN_CLICKED = 0;
constexpr WORD EN_CHANGE = 0x0300;

// One control of a template. Positions and sizes in dialog units. className is one of
// "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX".
struct DialogItemTemplate {
    LPCSTR className;
    LPCSTR text;
    int id;
    DWORD style;
    short x, y, cx, cy;
};

// A dialog template; the controls in tab order. Texts are Windows-1252.
struct DialogTemplate {
    LPCSTR name;
    DWORD style;
    short x, y, cx, cy;
    LPCSTR caption;
    short pointSize;
    LPCSTR faceName;
    const DialogItemTemplate* items;
    int itemCount;
};

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure);
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
BOOL PlatformDlgItemTextFits(HWND dialog, int id);
void AddDlgItemStrings(HWND dialog, int id, const LPCSTR* texts, int count);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL MapDialogRect(HWND dialog, RECT* rect);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL EnableControlToolTip(HWND control);
