// --audit-report's table: what a run of writes changed, named by the memory
// map, from the records as the audit trail writes them.
#include "Commands.h"
#include "LimiterMessage.h"
#include <core/audit/AuditReport.h>
#include <core/audit/AuditTrail.h>

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace lmt::server;
using lmt::LimiterMessage;

namespace {

// Records as the trail makes them: the details of each frame against what
// the server saw of the limiter.
struct Session {
    MemoryShadow seen;
    QList<AuditRecord> records;
    QDateTime time = QDateTime(QDate(2024, 5, 4), QTime(20, 10, 3), Qt::UTC);

    void Frame(std::initializer_list<uint8_t> payload, const QString& peer = "192.168.1.20:50123",
               int afterSecs = 1) {
        const LimiterMessage m = LimiterMessage::Make(payload);
        AuditRecord r;
        r.seq = records.size() + 1;
        time = time.addSecs(afterSecs);
        r.time = time.toString(Qt::ISODateWithMs);
        r.event = m.Command() == lmt::Cmd::Write ? "write" : "command";
        r.peer = peer;
        r.rights = "read-write";
        r.slot = "W2";
        r.details = AuditTrail::FrameDetails(m, seen);
        if (m.Command() == lmt::Cmd::Write) {
            QByteArray data;
            for (int i = 6; i < 6 + m.Data[2]; ++i)
                data += char(m.Data[i]);
            seen.Learn({false, m.Data[3], uint16_t((m.Data[4] << 8) | m.Data[5])}, data);
        }
        records << r;
    }
};

QStringList Report(const QList<AuditRecord>& records, const QDateTime& from, const QDateTime& to) {
    AuditReport report(from, to);
    for (const AuditRecord& r : records)
        report.Add(r);
    QStringList what;
    for (const AuditReport::Row& row : report.Rows())
        what << row.what;
    return what;
}

} // namespace

TEST(AuditReport, NamesTheThresholdAndTheTimeSlotThatChanged) {
    Session s;
    // What the client read first: the settings and Saturday's slots.
    s.seen.Learn({false, 0x01, 0x0000}, QByteArray::fromHex("60 70 00 4A"));
    s.seen.Learn({false, 0x01, 0x0130}, QByteArray::fromHex("0800150017000000"));
    s.seen.Learn({false, 0x01, 0x0150}, QByteArray::fromHex("00030600"));

    s.Frame({0x87, 0x01, 0x01, 0x00, 0x03, 0x40}); // configuration being written
    s.Frame({0x87, 0x01, 0x01, 0x00, 0x00, 0x63}); // threshold 99
    s.Frame({0x87, 0x08, 0x01, 0x01, 0x30, 0x08, 0x00, 0x16, 0x00, 0x17, 0x00, 0x00, 0x00});
    s.Frame({0x87, 0x04, 0x01, 0x01, 0x50, 0x00, 0x06, 0x06, 0x00});
    s.Frame({0x87, 0x01, 0x01, 0x00, 0x03, 0x4A}); // valid again
    s.Frame({0x81});
    s.Frame({0x87, 0x07, 0x05, 0x00, 0x00, 0x00, 0x20, 0x22, 0x07, 0x04, 0x05, 0x24},
            "127.0.0.1:41822", 120);
    s.Frame({0x87, 0x01, 0x01, 0x12, 0x34, 0x7F}, "127.0.0.1:41822");

    EXPECT_EQ(s.records[1].details.value("before").toString(), "60");
    const QDateTime from(QDate(2024, 5, 4), QTime(0, 0), Qt::UTC);
    const QStringList what = Report(s.records, from, from.addDays(1));
    EXPECT_EQ(what, QStringList({
                        "threshold 96 \u2192 99 dBA",
                        "time slot 2 Saturday 21:00 \u22123 dB \u2192 22:00 \u22126 dB",
                        "settings activated (re-init RAM)",
                        "clock set to 2024-05-04 22:20:00 (Saturday)",
                        "bank 01 address 0x1234 7F",
                    }));

    // Outside the period nothing is listed; the table says so.
    EXPECT_TRUE(Report(s.records, from.addDays(1), from.addDays(2)).isEmpty());
    AuditReport report(from, from.addDays(1));
    for (const AuditRecord& r : s.records)
        report.Add(r);
    const QStringList table = AuditReport::Format(report.Rows(), from, from.addDays(1));
    ASSERT_EQ(table.size(), 2 + 5 + 1);
    EXPECT_TRUE(table[2].contains("192.168.1.20:50123 read-write W2  threshold 96 \u2192 99 dBA"))
        << qPrintable(table[2]);
    EXPECT_EQ(table.last(), "5 changes");
}

// Without a read before it, a write's old value comes from the log's last
// write there; with neither, only the new value is shown.
TEST(AuditReport, TheOldValueComesFromEarlierRecords) {
    Session s;
    s.Frame({0x87, 0x01, 0x01, 0x20, 0x00, 0x02}); // limiter language Dutch
    s.Frame({0x81});
    s.Frame({0x87, 0x01, 0x01, 0x20, 0x00, 0x04}, "192.168.1.20:50123", 3600);
    s.records[2].details.remove("before"); // a restarted server knows nothing
    const QDateTime from(QDate(2024, 5, 4), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Report(s.records, from, from.addDays(1)),
              QStringList({"limiter language Dutch", "settings activated (re-init RAM)",
                           "limiter language Dutch \u2192 French"}));
}

TEST(AuditReport, ReadsTheTimesAnInspectorTypes) {
    const auto day = AuditReport::ParseTime("2024-05-04", true);
    ASSERT_TRUE(day);
    EXPECT_EQ(*day, QDateTime(QDate(2024, 5, 5), QTime(0, 0)));
    EXPECT_EQ(*AuditReport::ParseTime("2024-05-04 22:00", false),
              QDateTime(QDate(2024, 5, 4), QTime(22, 0)));
    EXPECT_EQ(*AuditReport::ParseTime("2024-05-04T20:00Z", false),
              QDateTime(QDate(2024, 5, 4), QTime(20, 0), Qt::UTC));
    EXPECT_FALSE(AuditReport::ParseTime("yesterday", false));
}

// A slot's attenuations written again as they were are no change, also when
// its start time (in the other table) was never read.
TEST(AuditReport, ASlotWrittenAgainAsItWasIsLeftOut) {
    Session s;
    s.seen.Learn({false, 0x01, 0x0150}, QByteArray::fromHex("00030600"));
    s.Frame({0x87, 0x04, 0x01, 0x01, 0x50, 0x00, 0x06, 0x06, 0x00});
    const QDateTime from(QDate(2024, 5, 4), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Report(s.records, from, from.addDays(1)),
              QStringList({"time slot 2 Saturday \u22123 dB \u2192 \u22126 dB"}));
}

// A write that covers bytes the server never saw still says what the bytes
// it saw held: a settings block written whole after only the threshold was read.
TEST(AuditReport, APartlySeenWriteStillNamesWhatItReplaced) {
    Session s;
    s.seen.Learn({false, 0x01, 0x0000}, QByteArray::fromHex("60"));
    s.seen.Learn({false, 0x01, 0x0002}, QByteArray::fromHex("00"));
    s.Frame({0x87, 0x03, 0x01, 0x00, 0x00, 0x63, 0xBA, 0x00});
    EXPECT_EQ(s.records[0].details.value("before").toString(), "60--00");
    const QDateTime from(QDate(2024, 5, 4), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Report(s.records, from, from.addDays(1)),
              QStringList({"threshold 96 \u2192 99 dBA", "microphone correction -3.0 dB"}));
}
