/*
 * Writes a report as a set of files into a folder. The chosen PDF and CSV renderings are built in
 * memory, a SHA256SUMS manifest of them is added last, and each file is saved through QSaveFile.
 * If any file fails, those already written are removed, so the folder holds the whole set or none
 * of it. ReportFileNames lists the same names in the same order without writing anything.
 */
#include <report/ReportFiles.h>

#include <report/ReportPdf.h>

#include <core/ReportCsv.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <utility>
#include <vector>

namespace lmt::client {

// Failed writes are logged as warnings under this category.
Q_LOGGING_CATEGORY(lcReportFiles, "lmt.client.reportfiles")

namespace {

const QString Manifest = QStringLiteral("SHA256SUMS");

// An empty chosen name falls back to the default built from the serial and the period.
QString BaseName(const Report& report, const ReportFileChoice& choice) {
    return choice.name.isEmpty() ? DefaultReportName(report.device.serial, report.from, report.to)
                                 : choice.name;
}

} // namespace

QStringList ReportFileNames(const Report& report, const ReportFileChoice& choice) {
    const QString base = BaseName(report, choice);
    QStringList names;
    if (choice.pdf)
        names << base + QStringLiteral(".pdf");
    if (choice.csv)
        names << base + QStringLiteral("-minutes.csv") << base + QStringLiteral("-laeq15.csv");
    // The manifest's name is listed even when nothing is chosen; WriteReportFiles refuses that
    // case.
    names << Manifest;
    return names;
}

ReportFilesResult WriteReportFiles(const Report& report, const QString& folder,
                                   const ReportFileChoice& choice, const QLocale& locale) {
    ReportFilesResult result;
    const QString base = BaseName(report, choice);
    // The name is checked before anything is rendered, so an unusable name costs no PDF.
    if (!ValidReportName(base)) {
        result.error = QStringLiteral("not a file name: ") + base;
        return result;
    }
    if (!choice.pdf && !choice.csv) {
        result.error = QStringLiteral("neither PDF nor CSV chosen");
        return result;
    }
    std::vector<std::pair<QString, QByteArray>> files;
    if (choice.pdf)
        files.emplace_back(base + QStringLiteral(".pdf"), ReportPdf(report, locale));
    if (choice.csv) {
        files.emplace_back(base + QStringLiteral("-minutes.csv"), ReportMinutesCsv(report));
        files.emplace_back(base + QStringLiteral("-laeq15.csv"), ReportLaeq15Csv(report));
    }
    // The manifest is built from the files gathered so far, so it covers the report files and not
    // itself, and it is saved last.
    files.emplace_back(Manifest, ReportManifest(files, report));

    const QDir dir(folder);
    QStringList written;
    for (const auto& [name, bytes] : files) {
        const QString path = dir.filePath(name);
        QSaveFile file(path);
        // A short write counts as a failure, just as a failed open or commit does. commit replaces
        // the target only when everything worked, so a failed file leaves no partial copy.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            result.error = path + QStringLiteral(": ") + file.errorString();
            qCWarning(lcReportFiles) << "writing" << path << "failed:" << file.errorString();
            // A report is the whole set or nothing: what was written goes again.
            for (const QString& done : written)
                QFile::remove(dir.filePath(done));
            return result;
        }
        written << name;
    }
    result.ok = true;
    result.files = written;
    return result;
}

} // namespace lmt::client
