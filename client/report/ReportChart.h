#pragma once

#include <core/ReportDay.h>

#include <QLocale>

#include <memory>

class QChart;

namespace lmt::client {

// The chart of one report day: the minute averages and peaks (broken where
// nothing was logged), the LAeq,15min steps (incomplete windows apart) and the
// limit line, along the day's elapsed hours with the clock's times as labels.
// Needs a QApplication, as every QtCharts chart.
std::unique_ptr<QChart> MakeReportChart(const ReportDay& day, int language);

} // namespace lmt::client
