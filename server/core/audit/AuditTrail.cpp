/*
 * Turns the server's logins, device-changing frames and firmware uploads into records appended to
 * an AuditLog, and keeps a MemoryShadow of device bytes so a write record can carry what it
 * replaced. Record, RecordLocal, RecordFrame and the firmware calls all build a record with Make
 * and hand it to Write. Write first appends an audit_gap record when earlier appends failed, then
 * the record itself, and reports any failure through Failed. Observe feeds the shadow from read
 * answers. RecordFrame reads the shadow for the "before" and the description, and only then
 * teaches it the new bytes. Until Open is called, every record call answers true without writing
 * anything.
 */
#include <core/audit/AuditTrail.h>

#include "Commands.h"
#include "Conversions.h"
#include <core/MonitorHub.h>
#include <core/SerialEngine.h>
#include <core/audit/WriteDescriber.h>

#include <Clock.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAudit, "lmt.server.audit")

namespace lmt::server {

namespace {

QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

bool IsMemoryWrite(uint8_t command) {
    return command == Cmd::Write || command == Cmd::DisplayWrite;
}

// Count, bank, address and the data bytes of a memory write or read answer;
// the data as far as the frame holds it.
struct MemoryFrame {
    uint8_t count = 0;
    MemoryCell at;
    QByteArray data;
};

// Reads the header at Data[2..5] (count, bank, big-endian address) and copies the fewest of three
// data lengths: the count, Length less 5, and the buffer past index 6. Example: count 4, Length 7
// and 12 bytes in Data give min(4, 2, 6) = 2 data bytes. A frame whose Length is below 5 gives
// nothing.
std::optional<MemoryFrame> MemoryFrameOf(const LimiterMessage& m, bool display) {
    if (m.Length < 5)
        return std::nullopt;
    MemoryFrame f;
    f.count = m.Data[2];
    f.at = {display, m.Data[3], uint16_t((m.Data[4] << 8) | m.Data[5])};
    const int present = std::min<int>({f.count, m.Length - 5, int(m.Data.size()) - 6});
    for (int i = 0; i < present; ++i)
        f.data += char(m.Data[6 + i]);
    return f;
}

} // namespace

AuditTrail::AuditTrail(MonitorHub& monitors, const Clock& clock, QObject* parent)
    : QObject(parent), monitors_(monitors), clock_(clock) {}

AuditTrail::~AuditTrail() = default;

void AuditTrail::Open(const QString& configDir, bool required, AuditLog::Options options) {
    log_ = std::make_unique<AuditLog>(QDir(configDir).filePath(QLatin1String(audit::FileName)),
                                      options);
    required_ = required;
}

void AuditTrail::Observe(SerialEngine& engine) {
    // Limiter and display read answers both pass through here. The display flag is chosen from the
    // answer's command, so the bytes are stored under the right key.
    connect(&engine, &SerialEngine::ReadAnswerRouted, this,
            [this](const LimiterMessage& answer, ClientId) {
                if (const auto f =
                        MemoryFrameOf(answer, answer.Command() == Cmd::DisplayReadAnswer))
                    shadow_.Learn(f->at, f->data);
            });
    // Clearing the shadow means writes after a reconnect carry no "before" until the device has
    // been read again.
    connect(&engine, &SerialEngine::LinkStateChanged, this, [this](LinkState state) {
        // Another device may be on the line when it comes back.
        if (state == LinkState::Searching || state == LinkState::Lost)
            shadow_.Clear();
    });
    connect(&engine, &SerialEngine::FirmwareInfoReceived, this,
            [this](const FirmwareInfo& info, bool first) {
                const QString version =
                    QStringLiteral("%1.%2.%3").arg(info.major).arg(info.minor).arg(info.build);
                // Only the first firmware report of a link is considered, and a version equal to
                // the last one recorded is skipped. lastFirmware_ survives link loss, so
                // reconnecting to the same limiter adds no record.
                if (!first || version == lastFirmware_)
                    return;
                lastFirmware_ = version;
                RecordLocal(
                    QStringLiteral("limiter_firmware"),
                    {{QStringLiteral("version"), version}, {QStringLiteral("spc"), int(info.spc)}});
            });
}

// There are three states: no log opened, recording, or failing. In the failing state the text also
// says whether writes are refused (required) or relayed.
QString AuditTrail::StatusText() const {
    if (!log_)
        return QStringLiteral("not recording");
    if (problem_.isEmpty())
        return QStringLiteral("recording to ") + log_->Path();
    return QStringLiteral("NOT RECORDING (%1); writes are %2")
        .arg(problem_, required_ ? QStringLiteral("refused") : QStringLiteral("relayed"));
}

void AuditTrail::Monitor(int level, const QString& text) {
    monitors_.AddSerialLine(level, text);
    monitors_.AddNetworkLine(level, text); // and so syslog
}

// Every failed append counts as lost. The warning, the monitor line and ProblemChanged come only
// when the error text changes. failingSince_ keeps the time of the first failure of the outage
// even when a later error differs.
void AuditTrail::Failed(const QString& error, const QString& time) {
    ++lost_;
    if (problem_ == error)
        return;
    const bool first = problem_.isEmpty();
    if (first)
        failingSince_ = time;
    problem_ = error;
    qCWarning(lcAudit) << "audit log not written:" << error;
    Monitor(0, QStringLiteral("! Audit log cannot be written (%1): writes are %2")
                   .arg(error, required_ ? QStringLiteral("refused until it can")
                                         : QStringLiteral("relayed without a record")));
    Q_EMIT ProblemChanged(problem_);
}

bool AuditTrail::Write(AuditRecord& record) {
    if (!problem_.isEmpty()) {
        // Back from a failure: first the gap, so the chain says what is missing.
        AuditRecord gap;
        // The gap takes the time of the record that ends the outage.
        gap.time = record.time;
        gap.event = QStringLiteral("audit_gap");
        gap.peer = QLatin1String(audit::LocalPeer);
        gap.details = {{QStringLiteral("lost"), lost_},
                       {QStringLiteral("since"), failingSince_},
                       {QStringLiteral("error"), audit::Bounded(problem_)}};
        QString error;
        // If the gap itself cannot be appended, the record in hand is counted as lost too and the
        // problem stays set. The next Write then tries the gap again with the larger count.
        if (!log_->Append(gap, &error)) {
            Failed(error, record.time);
            return false;
        }
        Monitor(0, QStringLiteral("Audit log written again; %1 records were lost").arg(lost_));
        problem_.clear();
        lost_ = 0;
        Q_EMIT ProblemChanged(problem_);
        Q_EMIT Recorded(gap);
    }
    QString error;
    if (!log_->Append(record, &error)) {
        Failed(error, record.time);
        return false;
    }
    // One line per record, on the network monitor and so in syslog: a copy
    // of the chain's hashes outside this computer.
    monitors_.AddNetworkLine(1, QStringLiteral("Audit #%1 %2 %3 hash %4")
                                    .arg(record.seq)
                                    .arg(record.event, record.peer, record.hash));
    Q_EMIT Recorded(record);
    // An append may report a torn line it removed from the file's end. That is recorded through
    // RecordLocal, which comes back through Write.
    if (const AuditLog::TornLine torn = log_->TakeTornLine(); torn.bytes > 0)
        RecordLocal(
            QStringLiteral("audit_torn_line_removed"),
            {{QStringLiteral("bytes"), torn.bytes}, {QStringLiteral("sha256"), torn.sha256}});
    return true;
}

AuditRecord AuditTrail::Make(const QString& event, const QString& peer, const QString& rights,
                             const QString& slot, const QJsonObject& details) const {
    AuditRecord record;
    // Times are UTC with milliseconds, and the peer is cut to 64 characters.
    record.time = clock_.Now().toUTC().toString(Qt::ISODateWithMs);
    record.event = event;
    record.peer = audit::Bounded(peer, 64);
    record.rights = rights;
    record.slot = slot;
    record.details = details;
    return record;
}

bool AuditTrail::Record(const QString& event, const QString& peer, const QString& rights,
                        const QString& slot, const QJsonObject& details) {
    // Without Open there is no log, so the action is allowed and nothing is written.
    if (!log_)
        return true;
    AuditRecord record = Make(event, peer, rights, slot, details);
    // A failed write refuses the action only when the audit is required. Otherwise the caller goes
    // on, and Failed has counted the loss.
    return Write(record) || !required_;
}

bool AuditTrail::RecordLocal(const QString& event, const QJsonObject& details) {
    return Record(event, QLatin1String(audit::LocalPeer), {}, {}, details);
}

// Memory writes (limiter or display) get count, bank, address and data. Anything else, and a write
// frame too short for its header, gets only the bytes from Data[2] up to Data[Length] as data.
// "before" comes from the shadow given, so it must be the shadow as it was before this write.
QJsonObject AuditTrail::FrameDetails(const LimiterMessage& m, const MemoryShadow& known) {
    QJsonObject details{{QStringLiteral("command"), HexToString2(m.Command())}};
    const auto f = IsMemoryWrite(m.Command()) ? MemoryFrameOf(m, m.Command() == Cmd::DisplayWrite)
                                              : std::nullopt;
    if (!f) {
        QByteArray params;
        for (int i = 2; i <= m.Length && i < int(m.Data.size()); ++i)
            params += char(m.Data[i]);
        details.insert(QStringLiteral("data"), Hex(params));
        return details;
    }
    details.insert(QStringLiteral("count"), int(f->count));
    details.insert(QStringLiteral("bank"), HexToString2(f->at.bank));
    // Four upper-case digits: address 0x3A becomes "003A".
    details.insert(
        QStringLiteral("address"),
        QString::number(f->at.address, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    details.insert(QStringLiteral("data"), Hex(f->data));
    // PartlyKnownHex gives an empty string when no byte of the range is known, and then "before"
    // is left out.
    if (const QString before = PartlyKnownHex(known.Bytes(f->at, int(f->data.size())));
        !before.isEmpty())
        details.insert(QStringLiteral("before"), before);
    return details;
}

// Works from the record's JSON alone, so records read back from the log can be described. If the
// command does not parse as hex, the event name is returned. A write record is rebuilt into a
// MemoryDelta with its parsed "before" and passed with the shadow to DescribeWrites, and the
// change texts are joined with "; ".
QString AuditTrail::Describe(const AuditRecord& record, const MemoryShadow& known) {
    const QJsonObject& d = record.details;
    bool ok = false;
    const uint8_t command = uint8_t(d.value(QStringLiteral("command")).toString().toUInt(&ok, 16));
    if (!ok)
        return record.event;
    const QByteArray data =
        QByteArray::fromHex(d.value(QStringLiteral("data")).toString().toLatin1());
    if (record.event != QLatin1String("write"))
        return DescribeCommand(command, data);
    MemoryDelta delta;
    const MemoryCell at{
        command == Cmd::DisplayWrite,
        uint8_t(d.value(QStringLiteral("bank")).toString().toUInt(nullptr, 16)),
        uint16_t(d.value(QStringLiteral("address")).toString().toUInt(nullptr, 16))};
    delta.Write(
        at, data,
        ParsePartlyKnownHex(d.value(QStringLiteral("before")).toString(), int(data.size())));
    QStringList texts;
    for (const AuditChange& change : DescribeWrites(delta, known, true))
        texts << change.Text();
    return texts.join(QStringLiteral("; "));
}

bool AuditTrail::RecordFrame(const QString& peer, const QString& rights, const QString& slot,
                             const LimiterMessage& message, const QString& by) {
    // The details and the description below both see the shadow as it was before this frame. The
    // shadow learns the written bytes only afterwards, so the old values are not replaced by the
    // new ones first.
    QJsonObject details = FrameDetails(message, shadow_);
    if (!by.isEmpty())
        details.insert(QStringLiteral("by"), by);
    const bool write = IsMemoryWrite(message.Command());
    if (!log_)
        return true;
    AuditRecord record = Make(write ? QStringLiteral("write") : QStringLiteral("command"), peer,
                              rights, slot, details);
    const bool written = Write(record);
    if (!written && required_)
        return false;
    if (!written)
        Monitor(1, QStringLiteral("! Write from %1 relayed without an audit record").arg(peer));
    const QString what = Describe(record, shadow_);
    // The shadow learns the bytes even when the record was lost, since the frame still reaches the
    // queue.
    if (write)
        if (const auto f = MemoryFrameOf(message, message.Command() == Cmd::DisplayWrite))
            shadow_.Learn(f->at, f->data);
    // SettingsWritten follows only a record that was actually written.
    if (written)
        Q_EMIT SettingsWritten(record, what);
    return true;
}

// The whole file is read for its SHA-256. A file that cannot be opened is recorded with its error
// instead of size and hash. The result is RecordLocal's: false only when the record failed and the
// audit is required.
bool AuditTrail::RecordFirmwareStart(const QString& path) {
    QJsonObject details{
        {QStringLiteral("file"), audit::Bounded(QFileInfo(path).absoluteFilePath())}};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash sha(QCryptographicHash::Sha256);
        sha.addData(&file);
        details.insert(QStringLiteral("size"), file.size());
        details.insert(QStringLiteral("sha256"), QString::fromLatin1(sha.result().toHex()));
    } else {
        details.insert(QStringLiteral("error"), audit::Bounded(file.errorString()));
    }
    return RecordLocal(QStringLiteral("firmware_upload_start"), details);
}

// The end record is attempted in any case, and its outcome is not returned.
void AuditTrail::RecordFirmwareEnd(const QString& result, const QString& error) {
    QJsonObject details{{QStringLiteral("result"), result}};
    if (!error.isEmpty())
        details.insert(QStringLiteral("error"), audit::Bounded(error));
    RecordLocal(QStringLiteral("firmware_upload_end"), details);
}

} // namespace lmt::server
