#pragma once

#include <core/audit/AuditRecord.h>
#include <core/audit/MemoryShadow.h>
#include <core/audit/WriteDescriber.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lmt::server {

// The changes of a period in words, from the records of the audit log in
// order: `lmtserver --audit-report FROM TO`. The writes one client makes in a
// row (no more than a minute apart, nothing else from it in between) are one
// change set: a byte written twice counts once, and what ends as it began
// (the configuration marker 74 -> 64 -> 74, the unchanged days of a time
// slot upload) is left out. What a write replaced comes from its record, or
// else from the records before it.
class AuditReport {
public:
    struct Row {
        QDateTime time; // UTC
        qint64 seq = 0;
        QString who;
        QString what;
    };

    // The period [from, to).
    AuditReport(QDateTime from, QDateTime to);

    // Every record of the log, oldest first, also those before the period.
    void Add(const AuditRecord& record);
    // The rows of the period, in time order.
    QList<Row> Rows();

    // The table: a heading with the period, one line per row, a count.
    static QStringList Format(const QList<Row>& rows, const QDateTime& from, const QDateTime& to);
    // "2024-05-04", "2024-05-04T22:00", "2024-05-04 22:00:15", with "Z" or an
    // offset, or local time. A date alone as the end means the end of that day.
    static std::optional<QDateTime> ParseTime(const QString& text, bool end);

private:
    struct Batch {
        QString peer;
        QString who;
        QDateTime start, last;
        qint64 seq = 0;
        MemoryDelta delta;
    };

    void Close(qsizetype index);
    void CloseFrom(const QString& peer);
    void AddRow(const AuditRecord& record, const QDateTime& time, const QString& what);
    static QString Who(const AuditRecord& record);
    bool InPeriod(const QDateTime& time) const { return time >= from_ && time < to_; }

    QDateTime from_, to_;
    MemoryShadow shadow_;
    QList<Batch> open_;
    QList<Row> rows_;
    QString lastFirmware_;
    qsizetype uploadRow_ = -1; // a successful upload's row, named by the firmware that follows
};

} // namespace lmt::server
