/*
 * Writes the report's CSV files and checksum manifest as bytes, made from a built Report alone.
 * Each CSV walks the days in date order and skips minutes or windows with nothing logged. The
 * manifest hashes the file bytes it is given, in the order given, so those must be the final
 * contents of the files.
 */
#include <core/ReportCsv.h>

#include <QCryptographicHash>

namespace lmt::client {

namespace {

QByteArray Iso(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

QByteArray Clock(int wallMinute) {
    return ClockText(wallMinute).toLatin1();
}

QByteArray Decimal(double value) {
    // QByteArray::number ignores the locale, so the decimal is always a point; a sample byte of
    // 141 gives 120.5 dBA and the text "120.5".
    return QByteArray::number(value, 'f', 1);
}

} // namespace

QByteArray ReportMinutesCsv(const Report& report) {
    QByteArray text("date,time,average_dba,peak_dba,limit_dba,over_limit\n");
    for (const ReportDay& day : report.days) {
        const QByteArray date = Iso(day.date);
        for (const ReportMinute& m : day.minutes) {
            if (!m.logged)
                continue;
            text += date + ',' + Clock(m.wallMinute) + ',' + Decimal(m.average) + ',' +
                    Decimal(m.peak) + ',' + QByteArray::number(m.limit) + ',' +
                    (m.Over() ? '1' : '0') + '\n';
        }
    }
    return text;
}

QByteArray ReportLaeq15Csv(const Report& report) {
    QByteArray text(
        "date,start,end,laeq_dba,logged_minutes,complete,limit_dba,minutes_over_limit\n");
    for (const ReportDay& day : report.days) {
        const QByteArray date = Iso(day.date);
        for (const LevelWindow& w : day.Windows(EvidenceWindow)) {
            // Windows with no logged minute are left out; incomplete ones with some logged minutes
            // are still listed, with complete 0.
            if (w.logged == 0)
                continue;
            text += date + ',' + Clock(w.startWall) + ',' + Clock(w.endWall) + ',' +
                    Decimal(w.laeq) + ',' + QByteArray::number(w.logged) + ',' +
                    (w.complete ? '1' : '0') + ',' + QByteArray::number(w.limit) + ',' +
                    QByteArray::number(w.overMinutes) + '\n';
        }
    }
    return text;
}

QByteArray ReportManifest(const std::vector<std::pair<QString, QByteArray>>& files,
                          const Report& report) {
    QByteArray text;
    for (const auto& [name, bytes] : files)
        text += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  " +
                name.toUtf8() + '\n';
    const QByteArray serial =
        report.device.serial ? QByteArray::number(*report.device.serial) : "unknown";
    text += "# LMT9 serial number: " + serial + '\n';
    text += "# Period: " + Iso(report.from) + " to " + Iso(report.to) + '\n';
    text += "# Exported: " + ExportTimeText(report.exportedAt).toLatin1() + '\n';
    return text;
}

} // namespace lmt::client
