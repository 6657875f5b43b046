/*
 * Sends pages either straight to a printer or into a PDF file that is written atomically.
 * PrintOrSavePdf chooses the path from the printer's output format and file name, and hands the
 * PDF case to SavePdf with the printer's own layout and resolution.
 */
#include <features/PdfOutput.h>

#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace lmt::client {

bool SavePdf(const QString& path, const QPageLayout& layout, int resolution,
             const PaintPages& paint) {
    // QSaveFile writes to a temporary file, and only commit replaces the target, so any early
    // return leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // The writer ends the document when it goes, before the commit.
        QPdfWriter pdf(&file);
        pdf.setPageLayout(layout);
        if (resolution > 0)
            pdf.setResolution(resolution);
        paint(pdf);
    }
    return file.commit();
}

bool PrintOrSavePdf(QPrinter& printer, const PaintPages& paint) {
    // A real printer, or a PDF printer with no file name, gets the pages directly, and that counts
    // as success.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) {
        paint(printer);
        return true;
    }
    return SavePdf(printer.outputFileName(), printer.pageLayout(), printer.resolution(), paint);
}

} // namespace lmt::client
