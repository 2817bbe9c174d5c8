// SPDX-License-Identifier: MIT
// Printer DCs over Qt's print support: a QPrinter for a printer of the desktop, a QPdfWriter
// for a PDF file; the document's calls begin and end the painter and its pages.
#include "platform/print.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/print_internal.h"
#include "platform/text.h"
#include "platform/window_internal.h"

namespace
{

constexpr int PdfResolution = 300;

// One printer DC: what it prints on, and the document being drawn.
struct PrintJob {
    std::unique_ptr<QPrinter> printer; // a printer of the desktop; nullptr for a PDF file
    // A PDF file: the document is written into memory and takes the file's place whole at
    // EndDoc, so that a document that fails half-way leaves the file as it was.
    std::unique_ptr<QBuffer> pdfBytes;
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QSaveFile> pdfFile;
    QPainter painter;
    HDC dc = nullptr;
    bool inDocument = false;
    bool inPage = false;
    int pagesDone = 0;
};

int nextJobNumber = 1;

// The jobs of the live printer DCs; a DC that DeleteDC freed is no longer here.
std::map<HDC, PrintJob*>& jobs()
{
    static std::map<HDC, PrintJob*> live;
    return live;
}

QString fromAnsi(LPCSTR text)
{
    return QString::fromStdString(AnsiToUtf8(text ? text : ""));
}

// A PDF writer into bytes, on A4 without margins; its pixels are PdfResolution per inch.
std::unique_ptr<QPdfWriter> newPdfWriter(QBuffer* bytes, const QString& title)
{
    bytes->open(QIODevice::WriteOnly);
    auto pdf = std::make_unique<QPdfWriter>(bytes);
    pdf->setResolution(PdfResolution);
    pdf->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    pdf->setTitle(title);
    pdf->setCreator(QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion());
    return pdf;
}

QPagedPaintDevice* pagedDevice(PrintJob* job)
{
    if (job->printer)
        return job->printer.get();
    return job->pdf.get();
}

int millimetres(int pixels, int perInch)
{
    return perInch > 0 ? static_cast<int>(std::lround(pixels * 25.4 / perInch)) : 0;
}

int deviceCaps(PrintJob* job, int index)
{
    QPagedPaintDevice* device = pagedDevice(job);
    int resolution = PdfResolution;
    QRect paper(0, 0, device->width(), device->height());
    QRect printable = paper;
    if (job->printer) {
        resolution = job->printer->resolution();
        paper = job->printer->paperRect(QPrinter::DevicePixel).toRect();
        printable = job->printer->pageRect(QPrinter::DevicePixel).toRect();
    }
    switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES: return printable.width();
    case VERTRES: return printable.height();
    case HORZSIZE: return millimetres(printable.width(), resolution);
    case VERTSIZE: return millimetres(printable.height(), resolution);
    case LOGPIXELSX:
    case LOGPIXELSY: return resolution;
    case PHYSICALWIDTH: return paper.width();
    case PHYSICALHEIGHT: return paper.height();
    case PHYSICALOFFSETX: return printable.left() - paper.left();
    case PHYSICALOFFSETY: return printable.top() - paper.top();
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    }
    return 0;
}

HDC newPrinterDc(std::unique_ptr<QPrinter> printer)
{
    auto* job = new PrintJob;
    job->printer = std::move(printer);
    QPaintDevice* device = job->printer.get();
    if (device == nullptr) {
        // Each document gets a writer of its own; until the first, this one gives the metrics.
        job->pdfBytes = std::make_unique<QBuffer>();
        job->pdf = newPdfWriter(job->pdfBytes.get(), QString());
        device = job->pdf.get();
    }
    HDC dc = platformDeviceDc(
        device, [job](int index) { return deviceCaps(job, index); },
        [job] {
            if (job->inDocument) {
                if (job->printer)
                    job->printer->abort();
                if (job->painter.isActive())
                    job->painter.end();
                if (job->pdfFile)
                    job->pdfFile->cancelWriting();
            }
            jobs().erase(job->dc);
            delete job;
        });
    job->dc = dc;
    jobs()[dc] = job;
    return dc;
}

PrintJob* jobOf(HDC dc)
{
    auto found = jobs().find(dc);
    return found != jobs().end() && platformIsDc(dc) ? found->second : nullptr;
}

// Ends the painter: the document is complete on the device.
bool finishPainting(PrintJob* job)
{
    job->dc->painter = nullptr;
    job->inPage = false;
    return !job->painter.isActive() || job->painter.end();
}

} // namespace

HDC platformPrinterDc(std::unique_ptr<QPrinter> printer)
{
    return printer ? newPrinterDc(std::move(printer)) : nullptr;
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR, const void*)
{
    platformEnsureApp();
    const QString name = fromAnsi(driver).trimmed().toUpper();
    if (name == QLatin1String("PDF"))
        return newPrinterDc(nullptr);
    if (name != QLatin1String("WINSPOOL"))
        return nullptr;
    const QString printerName = fromAnsi(device);
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                    : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return newPrinterDc(std::move(printer));
}

int StartDoc(HDC dc, const DOCINFO* info)
{
    PrintJob* job = jobOf(dc);
    if (job == nullptr || info == nullptr || job->inDocument)
        return SP_ERROR;
    const QString title = fromAnsi(info->lpszDocName);
    const QString output = fromAnsi(info->lpszOutput);
    if (job->printer) {
        job->printer->setDocName(title);
        if (!output.isEmpty())
            job->printer->setOutputFileName(output);
        if (!job->painter.begin(job->printer.get()))
            return SP_ERROR;
    } else {
        if (output.isEmpty())
            return SP_ERROR;
        // Opened now, so that a file that cannot be written is known before anything is drawn.
        auto file = std::make_unique<QSaveFile>(output);
        if (!file->open(QIODevice::WriteOnly))
            return SP_ERROR;
        job->pdf.reset();
        job->pdfBytes = std::make_unique<QBuffer>();
        job->pdf = newPdfWriter(job->pdfBytes.get(), title);
        dc->device = job->pdf.get();
        if (!job->painter.begin(job->pdf.get())) {
            file->cancelWriting();
            return SP_ERROR;
        }
        job->pdfFile = std::move(file);
    }
    job->inDocument = true;
    job->inPage = false;
    job->pagesDone = 0;
    return nextJobNumber++;
}

int StartPage(HDC dc)
{
    PrintJob* job = jobOf(dc);
    if (job == nullptr || !job->inDocument || job->inPage)
        return SP_ERROR;
    // The painter's beginning opened the first page.
    if (job->pagesDone > 0 && !pagedDevice(job)->newPage())
        return SP_ERROR;
    job->inPage = true;
    dc->painter = &job->painter;
    return 1;
}

int EndPage(HDC dc)
{
    PrintJob* job = jobOf(dc);
    if (job == nullptr || !job->inPage)
        return SP_ERROR;
    job->inPage = false;
    dc->painter = nullptr;
    ++job->pagesDone;
    return 1;
}

int EndDoc(HDC dc)
{
    PrintJob* job = jobOf(dc);
    if (job == nullptr || !job->inDocument)
        return SP_ERROR;
    job->inDocument = false;
    bool done = finishPainting(job);
    if (job->pdfFile) {
        std::unique_ptr<QSaveFile> file = std::move(job->pdfFile);
        const QByteArray& bytes = job->pdfBytes->data();
        done = done && file->write(bytes) == bytes.size();
        if (done)
            done = file->commit();
        else
            file->cancelWriting();
    }
    return done ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc)
{
    PrintJob* job = jobOf(dc);
    if (job == nullptr || !job->inDocument)
        return SP_ERROR;
    job->inDocument = false;
    if (job->printer)
        job->printer->abort();
    finishPainting(job);
    if (job->pdfFile) {
        job->pdfFile->cancelWriting();
        job->pdfFile.reset();
    }
    return 1;
}
