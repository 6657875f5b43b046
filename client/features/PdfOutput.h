#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrinter;

namespace lmt::client {

// Draws the pages of a printout on a printer or a PDF writer.
using PaintPages = std::function<void(QPagedPaintDevice&)>;

// A PDF written through a QSaveFile: the whole file or none of it, an
// existing file left as it was when anything fails. resolution 0 keeps the
// writer's own.
bool SavePdf(const QString& path, const QPageLayout& layout, int resolution,
             const PaintPages& paint);

// Prints on the printer; a printer that prints to a PDF file writes that
// file with SavePdf, in the printer's page layout and resolution. False when
// the file could not be written.
bool PrintOrSavePdf(QPrinter& printer, const PaintPages& paint);

} // namespace lmt::client
