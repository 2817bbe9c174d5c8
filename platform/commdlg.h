// SPDX-License-Identifier: MIT
// The common dialogs of printing and saving: the desktop's print dialog and a save-file
// dialog, each modal to its owner (the owner is disabled while it is open, the program's
// timers and posted messages go on).
//
//   PrintDlg(PRINTDLG*)         the print dialog, on A4 unless the user chooses other paper;
//                               TRUE when the user prints, with hDC a printer DC for the
//                               printer, paper and copies chosen (PD_RETURNDC; free it with
//                               DeleteDC; the printer makes the copies, so nCopies is 1).
//                               FALSE when cancelled (CommDlgExtendedError 0) or without a
//                               window (--send and the like: PDERR_INITFAILURE)
//   GetSaveFileName(OPENFILENAME*)  the save dialog in lpstrInitialDir with the proposed name
//                               of lpstrFile, the filter's patterns, lpstrDefExt added to a
//                               name without an extension, and with OFN_OVERWRITEPROMPT a
//                               question before an existing file is chosen; TRUE with the
//                               full path in lpstrFile. FALSE when cancelled (0), when the
//                               path does not fit nMaxFile (FNERR_BUFFERTOOSMALL) or holds a
//                               character the program's texts cannot hold
//                               (FNERR_INVALIDFILENAME), or without a window
//                               (CDERR_INITIALIZATION); lpstrFile is then unchanged
//   CommDlgExtendedError()      why the last of them returned FALSE; 0 after a cancel or
//                               success
#pragma once

#include "platform/types.h"

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
};

constexpr DWORD PD_ALLPAGES = 0x0000;
constexpr DWORD PD_NOSELECTION = 0x0004;
constexpr DWORD PD_NOPAGENUMS = 0x0008;
constexpr DWORD PD_RETURNDC = 0x0100;

// lpstrFilter: pairs of a text and its patterns ("PDF-Dateien (*.pdf)\0*.pdf\0"), ended by
// an empty text; several patterns are separated by ';'.
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCSTR lpstrFilter;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    LPCSTR lpstrDefExt;
};

constexpr DWORD OFN_OVERWRITEPROMPT = 0x0002;

constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD PDERR_INITFAILURE = 0x1006;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

BOOL PrintDlg(PRINTDLG* dialog);
BOOL GetSaveFileName(OPENFILENAME* dialog);
DWORD CommDlgExtendedError();
