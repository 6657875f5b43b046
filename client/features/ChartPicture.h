#pragma once

#include <QPageLayout>
#include <QString>

class QChartView;
class QPaintDevice;

namespace lmt::client {

// Pictures of a chart as the user sees it. Saved whole or not at all: the
// bytes go through a QSaveFile, so a failed or cancelled write leaves an
// existing file as it was.

// Draws the chart onto a page or picture, scaled to fit and centred.
void RenderChart(QChartView& view, QPaintDevice& device);
// The chart as a PNG picture, pixel for pixel as on the screen.
bool SaveChartPng(QChartView& view, const QString& path);
// The chart as a one-page PDF in the given page layout.
bool SaveChartPdf(QChartView& view, const QString& path, const QPageLayout& layout);

} // namespace lmt::client
