/*
 * Runs the two audit command-line actions: checking the audit log's record chain, and printing a
 * report for a time period. Both take the log files from AuditLog::Files on the config folder's
 * log path and pass them to VerifyAuditFiles. Both print whole lines and then flush. The report
 * collects each record through the verifier's callback, so the files are read and checked in one
 * pass.
 */
#include "AuditCommand.h"

#include <core/audit/AuditLog.h>
#include <core/audit/AuditReport.h>
#include <core/audit/AuditVerifier.h>

#include <QDir>

#include <cstdio>

namespace lmt::server {

namespace {

// Joins the config folder with audit::FileName; AuditLog::Files expands this base path into the
// list of log files.
QString LogPath(const QString& configDir) {
    return QDir(configDir).filePath(QLatin1String(audit::FileName));
}

// Each line is written as UTF-8 with a newline; the flush makes the text appear before the caller
// returns the exit code.
void Print(FILE* to, const QStringList& lines) {
    for (const QString& line : lines)
        std::fprintf(to, "%s\n", line.toUtf8().constData());
    std::fflush(to);
}

} // namespace

int RunVerifyAudit(const QStringList& files, const QString& configDir) {
    // An empty argument list falls back to the config folder's files; files that are given are
    // used in the order given.
    const QStringList chosen = files.isEmpty() ? AuditLog::Files(LogPath(configDir)) : files;
    if (chosen.isEmpty()) {
        std::fprintf(stderr, "lmtserver: no audit log in %s\n",
                     QDir::toNativeSeparators(configDir).toLocal8Bit().constData());
        return 1;
    }
    const AuditVerification result = VerifyAuditFiles(chosen);
    // The text and the exit code follow the same Ok(): stdout and 0 when it verifies, stderr and 1
    // otherwise.
    Print(result.Ok() ? stdout : stderr, VerificationText(result));
    return result.Ok() ? 0 : 1;
}

int RunAuditReport(const QString& fromText, const QString& toText, const QString& configDir) {
    const auto from = AuditReport::ParseTime(fromText, false);
    const auto to = AuditReport::ParseTime(toText, true);
    // An unreadable time, or TO not strictly after FROM (equal times included), is a usage error
    // with its own code 2, apart from 1 for a log that cannot be read.
    if (!from || !to || *to <= *from) {
        std::fprintf(stderr, "lmtserver: --audit-report FROM TO: two times such as 2024-05-04 or "
                             "2024-05-04T22:00, FROM before TO\n");
        return 2;
    }
    const QStringList files = AuditLog::Files(LogPath(configDir));
    if (files.isEmpty()) {
        std::fprintf(stderr, "lmtserver: no audit log in %s\n",
                     QDir::toNativeSeparators(configDir).toLocal8Bit().constData());
        return 1;
    }
    AuditReport report(*from, *to);
    const AuditVerification result =
        VerifyAuditFiles(files, [&](const AuditRecord& record) { report.Add(record); });
    // After a read error the report would be incomplete, so only the verification text is printed.
    if (!result.readError.isEmpty()) {
        Print(stderr, VerificationText(result));
        return 1;
    }
    QStringList lines = AuditReport::Format(report.Rows(), *from, *to);
    // A broken chain still prints the report and returns 0, but the first line of the verification
    // text goes on top as a warning.
    if (!result.Ok())
        lines.prepend(QStringLiteral("WARNING: the audit log does not verify, ") +
                      VerificationText(result).value(0));
    Print(stdout, lines);
    return 0;
}

} // namespace lmt::server
