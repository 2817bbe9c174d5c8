// SPDX-License-Identifier: MIT
// Printing: a printer DC, whose document goes to a printer of the desktop (through CUPS) or
// into a PDF file, drawn page by page with the calls of gdi.h.
//
//   CreateDC(driver, device, output, init)  "WINSPOOL" with a printer's name (nullptr or ""
//                                 for the default printer): a DC on that printer; "PDF": a
//                                 DC whose document is a PDF file on A4 at 300 pixels per
//                                 inch. nullptr for another driver or a printer that is not
//                                 there. output and init are not used. Freed with DeleteDC
//                                 (which drops a document still open)
//   StartDoc(dc, DOCINFO*)        begins the document; lpszDocName names the print job,
//                                 lpszOutput a file to write instead of printing (the PDF
//                                 file: needed for "PDF", on a printer its output as a PDF
//                                 file). A job number > 0; SP_ERROR for a bad DC, a document
//                                 already open, no output file for "PDF", a file that cannot
//                                 be written or a printer that does not start the job
//   StartPage(dc)                 begins a page: > 0; SP_ERROR outside a document or with a
//                                 page open
//   EndPage(dc)                   ends the page: > 0; SP_ERROR when no page is open
//   EndDoc(dc)                    ends the document: the job goes to the printer, the file
//                                 takes the document's place whole (written beside it, synced
//                                 and renamed over it, so a file that was there stays whole
//                                 until then). > 0; SP_ERROR outside a document or when the
//                                 file could not be written (it then stays as it was)
//   AbortDoc(dc)                  drops the document: nothing is printed, the file stays as it
//                                 was. > 0; SP_ERROR outside a document
//
// On a printer DC the drawing calls take printer pixels (GetDeviceCaps: LOGPIXELSX/Y per
// inch, HORZRES x VERTRES the printable area, whose top left corner is the origin), and draw
// only while a page is open.
#pragma once

#include "platform/types.h"

struct DOCINFO {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
};

constexpr int SP_ERROR = -1;

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
