#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace lmt::server {

// One line of the audit log, LMT9Audit.log. Its canonical text is the JSON
// object of every field but `hash`, compact, keys in this order (seq, time,
// event, peer, rights, slot, details, prev), the keys of details sorted,
// strings in UTF-8 with only '"', '\' and control characters escaped, whole
// numbers only. The line on disk is that text with `,"hash":"..."` put before
// its closing brace, so an inspector can recompute the chain from the bytes
// of the line without re-serialising any JSON:
//   hash = SHA-256(prev + canonical text), hexadecimal, lower case.
// `prev` is the hash of the record before (64 zeros for the very first), so
// changing, removing or reordering a line breaks the chain from there on.
struct AuditRecord {
    qint64 seq = 0;
    QString time;   // UTC, ISO 8601 with milliseconds: 2024-05-04T20:15:03.123Z
    QString event;  // login, write, firmware_upload_start ...
    QString peer;   // address:port of the client, or "local" for the server's own actions
    QString rights; // master, read-write, read-only; empty (null) when none apply
    QString slot;   // which password entry (R1..R10, W1..W10), master, local; empty: none
    QJsonObject details;
    QString prev;
    QString hash;

    // The record as written (without its line end); filled by the log and the parser.
    QByteArray line;
};

namespace audit {

inline constexpr char FileName[] = "LMT9Audit.log";
// The hash a first record chains to.
inline const QString GenesisHash = QString(64, QLatin1Char('0'));
// No record is longer than this (texts in details are cut to fit); a longer
// line in a file is not a record.
inline constexpr qsizetype MaxLineBytes = 16 * 1024;

// Peers and rights as the records name them.
inline constexpr char LocalPeer[] = "local";
inline constexpr char RightsMaster[] = "master";
inline constexpr char RightsReadWrite[] = "read-write";
inline constexpr char RightsReadOnly[] = "read-only";

// The canonical text of a record (without hash and line).
QByteArray CanonicalText(const AuditRecord& record);
// SHA-256 over prev and canonical, lower-case hexadecimal.
QString ChainHash(const QString& prev, const QByteArray& canonical);
// Fills hash and line from the other fields.
void Seal(AuditRecord& record);

// A line of the file taken apart. The canonical text is the line's own bytes
// (the hash member cut out), not a re-serialisation.
struct ParsedLine {
    AuditRecord record;
    QByteArray canonical;
};
// Nothing, with the reason in *why, when the line is not a record of this form.
std::optional<ParsedLine> ParseLine(const QByteArray& line, QString* why = nullptr);

// A text cut to at most `max` characters for a record's details.
QString Bounded(const QString& text, qsizetype max = 512);

} // namespace audit

} // namespace lmt::server
