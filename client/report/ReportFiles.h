#pragma once

#include <core/Report.h>

#include <QLocale>
#include <QString>
#include <QStringList>

namespace lmt::client {

struct ReportFileChoice {
    bool pdf = true;
    bool csv = true;
    QString name; // empty: DefaultReportName
};

struct ReportFilesResult {
    bool ok = false;
    QString error;     // what went wrong, with the file's path
    QStringList files; // the names written, SHA256SUMS last
};

// Writes the report into an existing folder: NAME.pdf, NAME-minutes.csv,
// NAME-laeq15.csv (as chosen) and SHA256SUMS listing them. Every file is made
// in memory first and saved whole (QSaveFile), the checksum list last; a
// failure leaves no file of this report behind. The one writer of both the
// window and lmtctl. The PDF needs a QApplication.
ReportFilesResult WriteReportFiles(const Report& report, const QString& folder,
                                   const ReportFileChoice& choice, const QLocale& locale);

// The names WriteReportFiles writes for a choice, SHA256SUMS last.
QStringList ReportFileNames(const Report& report, const ReportFileChoice& choice);

} // namespace lmt::client
