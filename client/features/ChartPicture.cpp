/*
 * Draws a QChartView onto any paint device, and saves it as a PNG through QSaveFile or as a
 * one-page PDF through SavePdf.
 */
#include <features/ChartPicture.h>

#include <features/PdfOutput.h>

#include <QChartView>
#include <QImageWriter>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>

namespace lmt::client {

void RenderChart(QChartView& view, QPaintDevice& device) {
    QPainter painter(&device);
    const QRect page = painter.viewport();
    QSize size = view.size();
    // Keeps the aspect ratio and centres only horizontally, from the top. A 400 by 300 view on a
    // 1000 by 500 page becomes 667 by 500, starting at x 166.5.
    size.scale(page.size(), Qt::KeepAspectRatio);
    view.render(&painter, QRectF(QPointF((page.width() - size.width()) / 2.0, 0), size));
}

bool SaveChartPng(QChartView& view, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    // Committed only after the image was written; an uncommitted QSaveFile discards its bytes.
    return writer.write(view.grab().toImage()) && file.commit();
}

bool SaveChartPdf(QChartView& view, const QString& path, const QPageLayout& layout) {
    return SavePdf(path, layout, 0, [&](QPagedPaintDevice& page) { RenderChart(view, page); });
}

} // namespace lmt::client
