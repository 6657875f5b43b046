#pragma once

#include <core/audit/AuditRecord.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lmt::server {

// Checks the audit chain line by line, across the files of a log in order:
// every line a record in canonical form, its hash that of prev and its text,
// prev the hash of the record before, seq one more. The first record seen
// may follow records rotated away (its prev is then taken as it stands),
// unless it is seq 1, which follows nothing.
class AuditChain {
public:
    struct Break {
        qint64 record = 0; // 1-based position in the files checked
        QString file;
        qint64 line = 0;
        qint64 seq = 0; // 0 when the line is no record at all
        QString reason;
    };

    // One complete line (without its line end). False once the chain is broken.
    bool Add(const QByteArray& line, const QString& file, qint64 lineNumber);

    bool Intact() const { return !break_.has_value(); }
    const std::optional<Break>& FirstBreak() const { return break_; }
    qint64 Records() const { return records_; }
    const QString& FirstTime() const { return firstTime_; }
    const QString& LastTime() const { return lastTime_; }
    const QString& LastHash() const { return lastHash_; }
    qint64 LastSeq() const { return lastSeq_; }

private:
    bool Broken(qint64 seq, const QString& file, qint64 line, const QString& reason);

    qint64 records_ = 0;
    qint64 lastSeq_ = 0;
    QString lastHash_;
    QString firstTime_, lastTime_;
    std::optional<Break> break_;
};

struct AuditVerification {
    AuditChain chain;
    qint64 tornBytes = 0; // an unfinished last line (an interrupted write)
    QString tornFile;
    QString readError; // a file that could not be read
    bool Ok() const { return chain.Intact() && readError.isEmpty(); }
};

// Reads the files in order and checks the chain. Every record that parses is
// handed to onRecord, also past a break (a report still shows them).
AuditVerification VerifyAuditFiles(const QStringList& files,
                                   const std::function<void(const AuditRecord&)>& onRecord = {});

// The lines `lmtserver --verify-audit` prints:
//   "N records, chain intact, first TIME, last TIME" (then the last hash), or
//   "chain broken at record K (FILE line L, seq S): REASON".
QStringList VerificationText(const AuditVerification& result);

} // namespace lmt::server
