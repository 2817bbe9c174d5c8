// SPDX-License-Identifier: MIT
// The print dialog over QPrintDialog and the save dialog over QFileDialog, each run in the
// program's own loop as its dialogs and message boxes are.
#include "platform/commdlg.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>
#include <QWindow>

#include <cstring>
#include <memory>
#include <string>

#include "platform/print_internal.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window_internal.h"

namespace
{

// Answers PrintDlg and GetSaveFileName through an installed hook or, without one, through a Qt
// dialog, and writes the outcome into the caller's request. Both calls clear lastError first and
// set it only where they fail, so a cancel returns FALSE with 0 left to read. On the Qt path the
// dialog is created, run by runModal until it reports that it finished, and deleted, with
// GermanQtTexts alive around all of it. File names are handled as UTF-8 inside and converted to
// the program's ANSI text only at the end.
DWORD lastError = 0;

// Built on first use, so a hook can be set before this file's other statics exist; the reference
// lets the setter assign through it.
PrintDialogHook& printDialogHook()
{
    static PrintDialogHook hook;
    return hook;
}

SaveFileHook& saveFileHook()
{
    static SaveFileHook hook;
    return hook;
}

// The program speaks German; so do Qt's own dialogs while one of them is open, when Qt's
// translations are installed (only then: the rest of the program keeps Qt's own texts, which
// assistive technology reads).
class GermanQtTexts
{
  public:
    GermanQtTexts()
    {
        // Loaded once per process. A failed load is remembered as nullptr and not tried again; a
        // loaded translator is kept for later dialogs.
        static QTranslator* german = [] {
            auto* translator = new QTranslator;
            if (!translator->load(QStringLiteral("qtbase_de"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                delete translator;
                return static_cast<QTranslator*>(nullptr);
            }
            return translator;
        }();
        if (german != nullptr && QCoreApplication::installTranslator(german))
            installed_ = german;
    }
    ~GermanQtTexts()
    {
        if (installed_ != nullptr)
            QCoreApplication::removeTranslator(installed_);
    }
    // A copy would remove the translator while the first object still counts on it.
    GermanQtTexts(const GermanQtTexts&) = delete;
    GermanQtTexts& operator=(const GermanQtTexts&) = delete;

  private:
    QTranslator* installed_ = nullptr;
};

// Runs a dialog of Qt's until it is finished, as DialogBox runs the program's dialogs: its
// owner disabled, the program's messages dispatched meanwhile. The dialog's result.
int runModal(QDialog* dialog, HWND owner)
{
    PlatformWindow* ownerWindow = platformTopLevel(platformLive(owner));
    // Remembers that this call did the disabling. An owner that was already disabled, say by an
    // outer dialog, must still be disabled afterwards.
    bool disabledOwner = false;
    if (ownerWindow != nullptr && !ownerWindow->disabled) {
        EnableWindow(ownerWindow, FALSE);
        disabledOwner = true;
    }
    if (QWindow* ownerHandle = platformNativeWindow(ownerWindow)) {
        // Forces the native window into existence; before that windowHandle() is null and no
        // transient parent can be set.
        dialog->winId();
        if (dialog->windowHandle() != nullptr)
            dialog->windowHandle()->setTransientParent(ownerHandle);
    }
    bool finished = false;
    int result = QDialog::Rejected;
    // The lambda writes to locals of this function by reference, so it must not fire after
    // runModal has returned; both callers delete the dialog soon after.
    QObject::connect(dialog, &QDialog::finished, dialog, [&](int code) {
        finished = true;
        result = code;
    });
    platformNotePopup(dialog, ownerWindow);
    dialog->show();
    dialog->activateWindow();
    // One message per turn; the wait is reached only when the queue is empty.
    while (!finished) {
        platformFlushDeletes();
        MSG message;
        if (platformPeekMessage(&message, false)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
            continue;
        }
        // A pending quit leaves result at Rejected, so the callers treat it as a cancel.
        if (platformQuitPending())
            break;
        platformWaitForEvents();
    }
    dialog->hide();
    // Messages dispatched in the loop may have destroyed the owner, so alive is asked again.
    if (disabledOwner && ownerWindow->alive)
        EnableWindow(ownerWindow, TRUE);
    if (platformLive(ownerWindow) != nullptr && ownerWindow->widget &&
        ownerWindow->widget->isVisible())
        platformActivate(ownerWindow);
    return result;
}

// "Text\0*.a;*.b\0...\0" as Qt's filters "Text (*.a *.b)".
QStringList nameFilters(LPCSTR filter)
{
    QStringList filters;
    if (filter == nullptr)
        return filters;
    // For "Text\0*.a;*.b\0\0" the first step moves p by 5 to the patterns, the second by 8 to the
    // final NUL, which ends the loop with "Text (*.a *.b)".
    for (const char* p = filter; *p != '\0';) {
        const std::string text = p;
        p += text.size() + 1;
        const std::string patterns = p;
        // With empty patterns p already stands on the terminating NUL and must not step over it.
        p += patterns.size() + (*p != '\0' || !patterns.empty() ? 1 : 0);
        QString patternList = platformToQt(patterns);
        patternList.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString shown = platformToQt(text);
        // Qt reads the patterns from the parentheses, so a text that brings its own keeps them and
        // the pair's second half is not added.
        if (!shown.contains(QLatin1Char('(')))
            shown += QStringLiteral(" (") + patternList + QLatin1Char(')');
        filters.append(shown);
        if (patterns.empty())
            break;
    }
    return filters;
}

} // namespace

// An empty hook brings the Qt dialog back.
void PlatformSetPrintDialogHook(PrintDialogHook hook)
{
    printDialogHook() = std::move(hook);
}

void PlatformSetSaveFileHook(SaveFileHook hook)
{
    saveFileHook() = std::move(hook);
}

DWORD CommDlgExtendedError()
{
    return lastError;
}

BOOL PrintDlg(PRINTDLG* request)
{
    lastError = 0;
    if (request == nullptr) {
        lastError = PDERR_INITFAILURE;
        return FALSE;
    }
    // Cleared before the other exits, so a caller never finds an old handle after FALSE.
    request->hDC = nullptr;
    // A hook needs no window, so only the real dialog is refused when windowless.
    if (!printDialogHook() && platformWindowless) {
        lastError = PDERR_INITFAILURE;
        return FALSE;
    }
    platformEnsureApp();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    if (PrintDialogHook hook = printDialogHook()) {
        std::string file;
        if (!hook(request->hwndOwner, &file))
            return FALSE;
        if (!file.empty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(file));
        }
    } else {
        // Must come before the dialog, whose texts are looked up while it is being built.
        GermanQtTexts german;
        auto* dialog = new QPrintDialog(printer.get());
        // The dialog is deleted by hand below; deleting itself on close would free it twice.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setOption(QAbstractPrintDialog::PrintPageRange,
                          (request->Flags & PD_NOPAGENUMS) == 0);
        dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
        const int result = runModal(dialog, request->hwndOwner);
        // The dialog holds a plain pointer to the printer, so it goes before the printer is moved
        // away or destroyed.
        delete dialog;
        if (result != QDialog::Accepted)
            return FALSE;
    }
    request->nCopies = 1;
    // Without PD_RETURNDC the printer is dropped on return and hDC stays null, although the result
    // is TRUE.
    if ((request->Flags & PD_RETURNDC) != 0)
        request->hDC = platformPrinterDc(std::move(printer));
    return TRUE;
}

BOOL GetSaveFileName(OPENFILENAME* request)
{
    lastError = 0;
    if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (!saveFileHook() && platformWindowless) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    platformEnsureApp();
    // strnlen keeps the read inside nMaxFile even if the buffer holds no NUL.
    const std::string proposed(request->lpstrFile, strnlen(request->lpstrFile, request->nMaxFile));
    std::string chosen; // UTF-8
    if (SaveFileHook hook = saveFileHook()) {
        if (!hook(request->hwndOwner, AnsiToUtf8(proposed), &chosen))
            return FALSE;
    } else {
        GermanQtTexts german;
        auto* dialog = new QFileDialog;
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setWindowTitle(request->lpstrTitle ? platformToQt(request->lpstrTitle)
                                                   : QFileDialog::tr("Save As"));
        const QStringList filters = nameFilters(request->lpstrFilter);
        if (!filters.isEmpty())
            dialog->setNameFilters(filters);
        if (request->lpstrDefExt != nullptr && request->lpstrDefExt[0] != '\0')
            dialog->setDefaultSuffix(platformToQt(request->lpstrDefExt));
        if (request->lpstrInitialDir != nullptr && request->lpstrInitialDir[0] != '\0')
            dialog->setDirectory(platformToQt(request->lpstrInitialDir));
        // Qt's option is the negative of the flag: it is set when no overwrite question was asked
        // for.
        dialog->setOption(QFileDialog::DontConfirmOverwrite,
                          (request->Flags & OFN_OVERWRITEPROMPT) == 0);
        if (!proposed.empty())
            dialog->selectFile(platformToQt(proposed));
        const int result = runModal(dialog, request->hwndOwner);
        const QStringList files = dialog->selectedFiles();
        delete dialog;
        if (result != QDialog::Accepted || files.isEmpty())
            return FALSE;
        chosen = files.first().toStdString();
    }
    // Also covers names from the hook, which never met setDefaultSuffix: "bericht" with "pdf"
    // becomes "bericht.pdf", while "a.txt" stays.
    if (request->lpstrDefExt != nullptr && request->lpstrDefExt[0] != '\0' && !chosen.empty() &&
        QFileInfo(QString::fromStdString(chosen)).suffix().isEmpty())
        chosen += "." + AnsiToUtf8(request->lpstrDefExt);
    // The conversion reports a lost character only through this counter, so it is compared before
    // and after.
    const unsigned long lossesBefore = Utf8ToAnsiLosses();
    const std::string path = Utf8ToAnsi(chosen);
    if (Utf8ToAnsiLosses() != lossesBefore || path.empty()) {
        lastError = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    // One byte is for the NUL: with nMaxFile 260 a path of 259 bytes fits and one of 260 does not.
    if (path.size() + 1 > request->nMaxFile) {
        lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    CopyTextInto(path, request->lpstrFile, static_cast<int>(request->nMaxFile));
    return TRUE;
}
