/*
 * Builds a readable list of changes from audit records fed to Add in log order. Writes from one
 * peer are gathered into an open Batch, whose delta records each byte with the value before it. A
 * batch is closed when a later record comes more than a minute after its last write, when the same
 * peer logs any other event, on server_start, or when Rows is called. Closing a batch turns it
 * into rows through DescribeWrites against shadow_, and then teaches shadow_ the written values so
 * later batches compare against them. Other events become one row each, kept only inside the
 * period. Rows sorts the result and Format lays it out as text.
 */
#include <core/audit/AuditReport.h>

#include "Commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>

namespace lmt::server {

namespace {

// Compared with a batch's last write: a last write followed by a record 60.5 s later closes the
// batch, while exactly 60 s keeps it open.
constexpr qint64 kBatchGapMs = 60 * 1000;

// A missing key reads as an empty string and so gives an empty QByteArray.
QByteArray HexField(const QJsonObject& d, const char* key) {
    return QByteArray::fromHex(d.value(QLatin1String(key)).toString().toLatin1());
}

} // namespace

AuditReport::AuditReport(QDateTime from, QDateTime to)
    : from_(std::move(from)), to_(std::move(to)) {}

// Peer, then rights, then slot unless the slot repeats the rights. A master login gives "local
// master"; a read-write slot W3 gives "<peer> read-write W3".
QString AuditReport::Who(const AuditRecord& r) {
    QString who = r.peer;
    if (!r.rights.isEmpty())
        who += QLatin1Char(' ') + r.rights;
    if (!r.slot.isEmpty() && r.slot != r.rights)
        who += QLatin1Char(' ') + r.slot;
    return who;
}

// Records outside the period give no row, but they still update the report's state.
void AuditReport::AddRow(const AuditRecord& record, const QDateTime& time, const QString& what) {
    if (InPeriod(time))
        rows_ << Row{time, record.seq, Who(record), what};
}

// DescribeWrites must see shadow_ before it learns this batch. Shadow_ learns even for batches
// outside the period, so values written before the period still serve as the before-values inside
// it.
void AuditReport::Close(qsizetype index) {
    const Batch batch = open_.takeAt(index);
    const QList<AuditChange> changes = DescribeWrites(batch.delta, shadow_);
    for (auto it = batch.delta.Cells().constBegin(); it != batch.delta.Cells().constEnd(); ++it)
        shadow_.Learn(MemoryCell::FromKey(it.key()), QByteArray(1, char(it->after)));
    if (!InPeriod(batch.start))
        return;
    for (const AuditChange& change : changes)
        rows_ << Row{batch.start, batch.seq, batch.who, change.Text()};
}

// Goes backwards because Close removes its entry with takeAt, which would shift the entries after
// it.
void AuditReport::CloseFrom(const QString& peer) {
    for (qsizetype i = open_.size() - 1; i >= 0; --i)
        if (open_[i].peer == peer)
            Close(i);
}

void AuditReport::Add(const AuditRecord& r) {
    const QDateTime time = QDateTime::fromString(r.time, Qt::ISODateWithMs);
    // A record with an unreadable time is skipped entirely; it neither closes nor joins any batch.
    if (!time.isValid())
        return;
    // Runs for every record, whatever its peer, so an idle batch is closed as soon as any later
    // record shows the gap.
    for (qsizetype i = open_.size() - 1; i >= 0; --i)
        if (open_[i].last.msecsTo(time) > kBatchGapMs)
            Close(i);
    const QJsonObject& d = r.details;

    if (r.event == QLatin1String("write")) {
        bool ok = false;
        const uint8_t command =
            uint8_t(d.value(QStringLiteral("command")).toString().toUInt(&ok, 16));
        const QByteArray data = HexField(d, "data");
        // A command that is not hexadecimal, or a write with no data, is left out of the report.
        if (!ok || data.isEmpty())
            return;
        const MemoryCell at{
            command == Cmd::DisplayWrite,
            uint8_t(d.value(QStringLiteral("bank")).toString().toUInt(nullptr, 16)),
            uint16_t(d.value(QStringLiteral("address")).toString().toUInt(nullptr, 16))};
        // At most one open batch per peer; a new one takes this write's time as both its start and
        // its last, and this record's seq.
        auto batch = std::find_if(open_.begin(), open_.end(),
                                  [&](const Batch& b) { return b.peer == r.peer; });
        if (batch == open_.end()) {
            open_ << Batch{r.peer, Who(r), time, time, r.seq, {}};
            batch = open_.end() - 1;
        }
        // What the server saw, else what the records before it wrote.
        QList<std::optional<uint8_t>> before = shadow_.Bytes(at, int(data.size()));
        const QList<std::optional<uint8_t>> seen =
            ParsePartlyKnownHex(d.value(QStringLiteral("before")).toString(), int(data.size()));
        for (qsizetype i = 0; i < before.size(); ++i)
            if (seen[i])
                before[i] = seen[i];
        batch->delta.Write(at, data, before);
        // Only last moves on: rows of the batch carry the time and seq of its first write, while
        // the gap is measured from its latest.
        batch->last = time;
        return;
    }

    // Anything else from the same client ends its run of writes; a restart ends all.
    if (r.event == QLatin1String("server_start")) {
        // Closes the batches from the last one back, leaving none open.
        while (!open_.isEmpty())
            Close(open_.size() - 1);
    } else {
        CloseFrom(r.peer);
    }

    const QString event = r.event;
    if (event == QLatin1String("command")) {
        bool ok = false;
        const uint8_t command =
            uint8_t(d.value(QStringLiteral("command")).toString().toUInt(&ok, 16));
        if (ok)
            AddRow(r, time, DescribeCommand(command, HexField(d, "data")));
    } else if (event == QLatin1String("firmware_upload_start")) {
        QString text = QStringLiteral("firmware upload started: ") +
                       d.value(QStringLiteral("file")).toString();
        if (d.contains(QStringLiteral("sha256")))
            text += QStringLiteral(" (SHA-256 ") + d.value(QStringLiteral("sha256")).toString() +
                    QLatin1Char(')');
        AddRow(r, time, text);
    } else if (event == QLatin1String("firmware_upload_end")) {
        const QString result = d.value(QStringLiteral("result")).toString();
        const QString error = d.value(QStringLiteral("error")).toString();
        const bool ok = result == QLatin1String("ok");
        AddRow(r, time,
               ok ? QStringLiteral("firmware uploaded")
                  : QStringLiteral("firmware upload %1%2")
                        .arg(result, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        // Remembers the success row so that the next limiter_firmware record can put the version
        // into it. It stays -1 after a failure or when the row was not added, since rows_.size() -
        // 1 would then point at another row.
        uploadRow_ = ok && InPeriod(time) ? rows_.size() - 1 : -1;
    } else if (event == QLatin1String("limiter_firmware")) {
        const QString version = d.value(QStringLiteral("version")).toString();
        // After an upload the row is rewritten instead of adding a second one. Otherwise a row
        // appears only when a known version changes, A then B giving "limiter firmware A → B"; the
        // first version seen just becomes lastFirmware_.
        if (uploadRow_ >= 0)
            rows_[uploadRow_].what = QStringLiteral("firmware %1 uploaded").arg(version);
        else if (!lastFirmware_.isEmpty() && version != lastFirmware_)
            AddRow(r, time,
                   QStringLiteral("limiter firmware %1 \u2192 %2").arg(lastFirmware_, version));
        uploadRow_ = -1;
        lastFirmware_ = version;
    } else if (event == QLatin1String("passwords_saved")) {
        AddRow(r, time,
               QStringLiteral("password lists saved (%1 read-only, %2 read-write)")
                   .arg(d.value(QStringLiteral("read_only")).toInt())
                   .arg(d.value(QStringLiteral("read_write")).toInt()));
    } else if (event == QLatin1String("bindings_changed")) {
        QStringList addresses;
        for (const QJsonValue& a : d.value(QStringLiteral("addresses")).toArray())
            addresses << a.toString();
        AddRow(r, time, QStringLiteral("server bound to ") + addresses.join(QStringLiteral(", ")));
    } else if (event == QLatin1String("syslog_changed")) {
        AddRow(r, time,
               QStringLiteral("syslog %1 (%2)")
                   .arg(d.value(QStringLiteral("enabled")).toBool() ? QStringLiteral("enabled")
                                                                    : QStringLiteral("disabled"),
                        d.value(QStringLiteral("address")).toString()));
    } else if (event == QLatin1String("service_mode")) {
        AddRow(r, time,
               d.value(QStringLiteral("on")).toBool() ? QStringLiteral("service mode on")
                                                      : QStringLiteral("service mode off"));
    } else if (event == QLatin1String("audit_gap")) {
        // toInteger reads the lost count as a whole number.
        AddRow(r, time,
               QStringLiteral("%1 audit records lost (the log could not be written since %2: %3)")
                   .arg(d.value(QStringLiteral("lost")).toInteger())
                   .arg(d.value(QStringLiteral("since")).toString(),
                        d.value(QStringLiteral("error")).toString()));
    } else if (event == QLatin1String("audit_torn_line_removed")) {
        AddRow(r, time,
               QStringLiteral("an unfinished audit record removed (%1 bytes)")
                   .arg(d.value(QStringLiteral("bytes")).toInteger()));
    } else if (event.endsWith(QLatin1String("_changed"))) {
        // Settings of other parts of the server (telemetry ...): as recorded.
        AddRow(r, time,
               QString(event).replace(QLatin1Char('_'), QLatin1Char(' ')) + QLatin1Char(' ') +
                   QString::fromUtf8(QJsonDocument(d).toJson(QJsonDocument::Compact)));
    }
}

// Closes every open batch first, so Add calls made after Rows start new batches. The sort is
// stable: rows of one batch share time and seq and keep the order DescribeWrites gave them.
QList<AuditReport::Row> AuditReport::Rows() {
    while (!open_.isEmpty())
        Close(open_.size() - 1);
    QList<Row> rows = rows_;
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.time != b.time ? a.time < b.time : a.seq < b.seq;
    });
    return rows;
}

QStringList AuditReport::Format(const QList<Row>& rows, const QDateTime& from,
                                const QDateTime& to) {
    const auto local = [](const QDateTime& t) {
        return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    QStringList out;
    out << QStringLiteral("Changes from %1 to %2 (local time, %3)")
               .arg(local(from), local(to), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    // At least the width of the "Who" heading. The time column is 19 characters plus two spaces,
    // matching the 21 characters of the "Time" heading.
    qsizetype whoWidth = 3;
    for (const Row& row : rows)
        whoWidth = std::max(whoWidth, row.who.size());
    out << QStringLiteral("Time                 ") + QStringLiteral("Who").leftJustified(whoWidth) +
               QStringLiteral("  What");
    for (const Row& row : rows)
        out << local(row.time) + QStringLiteral("  ") + row.who.leftJustified(whoWidth) +
                   QStringLiteral("  ") + row.what;
    out << (rows.size() == 1 ? QStringLiteral("1 change")
                             : QStringLiteral("%1 changes").arg(rows.size()));
    return out;
}

// A bare date of exactly 10 characters gives local midnight; as an end it gives the midnight that
// starts the next day, so that whole day is included. Otherwise a space between date and time is
// turned into 'T' so that both forms parse.
std::optional<QDateTime> AuditReport::ParseTime(const QString& input, bool end) {
    QString text = input.trimmed();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid() && text.size() == 10)
        return QDateTime(end ? date.addDays(1) : date, QTime(0, 0));
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace lmt::server
