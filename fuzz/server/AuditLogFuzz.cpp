// The audit log's readers on arbitrary bytes: the line parser and chain
// check of --verify-audit, and the describing of writes in --audit-report.
// The first byte picks a mode: odd = the rest is a log file, line by line;
// even = the rest makes records that are sealed into a chain (which must then
// verify) with writes to any bank, address and bytes, before or not.
#include <core/audit/AuditReport.h>
#include <core/audit/AuditVerifier.h>

#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}

QString Hex(const uint8_t* data, size_t n) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(n)).toHex());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    using namespace lmt::server;
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    AuditReport report(from, from.addYears(10));
    AuditChain chain;
    if (data[0] & 1) {
        const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
        qint64 n = 0;
        for (const QByteArray& line : file.split('\n')) {
            chain.Add(line, QStringLiteral("fuzz"), ++n);
            if (const auto parsed = audit::ParseLine(line))
                report.Add(parsed->record);
        }
    } else {
        static const char* const events[] = {
            "write",        "command",  "login", "limiter_firmware", "firmware_upload_end",
            "server_start", "x_changed"};
        QString prev = audit::GenesisHash;
        size_t pos = 1;
        qint64 seq = 0;
        while (pos + 6 <= size) {
            const uint8_t* p = data + pos;
            const size_t count = std::min<size_t>(p[5] % 12, size - pos - 6);
            AuditRecord r;
            r.seq = ++seq;
            r.time = from.addSecs(qint64(p[0]) * 7).toString(Qt::ISODateWithMs);
            r.event = QLatin1String(events[p[1] % 7]);
            r.peer = QStringLiteral("10.0.0.%1:1").arg(p[1] % 3);
            r.details = {{"command", QStringLiteral("%1").arg(p[1] & 1 ? 0x87 : 0x9A, 2, 16)},
                         {"bank", Hex(p + 2, 1)},
                         {"address", Hex(p + 3, 2)},
                         {"data", Hex(p + 6, count)},
                         {"version", "2.1.9"},
                         {"result", p[4] & 1 ? "ok" : "failed"}};
            if (p[4] & 2) // half the bytes known, or some not seen ("--")
                r.details.insert("before", p[4] & 4 ? Hex(p + 6, count / 2)
                                                    : QStringLiteral("--") + Hex(p + 6, count));
            r.prev = prev;
            audit::Seal(r);
            prev = r.hash;
            Check(chain.Add(r.line, QStringLiteral("fuzz"), seq));
            report.Add(r);
            pos += 6 + count;
        }
        Check(chain.Intact());
    }
    for (const AuditReport::Row& row : report.Rows())
        Check(!row.what.isNull());
    return 0;
}
