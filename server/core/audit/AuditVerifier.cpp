/*
 * Verifies the hash chain of audit log files. VerifyAuditFiles reads each file line by line and
 * feeds each line to an AuditChain. The chain checks each record's hash, its link to the record
 * before and its seq, and keeps the first break it meets. A cut-off line at the very end of the
 * last file is tried on a copy of the chain; if it does not fit, it is reported as torn rather
 * than breaking the chain. VerificationText turns the result into the printed lines.
 */
#include <core/audit/AuditVerifier.h>

#include <QFile>
#include <QFileInfo>

namespace lmt::server {

// Only the first break is kept. Its record number is the position the failing line would have
// taken. It always returns false, so Add can return its result directly.
bool AuditChain::Broken(qint64 seq, const QString& file, qint64 line, const QString& reason) {
    if (!break_)
        break_ = Break{records_ + 1, file, line, seq, reason};
    return false;
}

bool AuditChain::Add(const QByteArray& line, const QString& file, qint64 lineNumber) {
    if (break_)
        return false;
    QString why;
    const auto parsed = audit::ParseLine(line, &why);
    if (!parsed)
        return Broken(0, file, lineNumber, why);
    const AuditRecord& r = parsed->record;
    if (audit::ChainHash(r.prev, parsed->canonical) != r.hash)
        return Broken(r.seq, file, lineNumber,
                      QStringLiteral("the hash does not match the record"));
    // With no record seen yet, only seq 1 must start from the genesis hash; any other first seq
    // takes its prev as given. Example: a first record with seq 500 passes, and a following seq
    // 502 breaks with "seq 502 follows seq 500".
    if (records_ == 0) {
        if (r.seq == 1 && r.prev != audit::GenesisHash)
            return Broken(r.seq, file, lineNumber,
                          QStringLiteral("the first record follows another (prev is not zero)"));
        firstTime_ = r.time;
    } else {
        if (r.prev != lastHash_)
            return Broken(
                r.seq, file, lineNumber,
                QStringLiteral("prev is not the hash of the record before (seq %1)").arg(lastSeq_));
        if (r.seq != lastSeq_ + 1)
            return Broken(r.seq, file, lineNumber,
                          QStringLiteral("seq %1 follows seq %2").arg(r.seq).arg(lastSeq_));
    }
    ++records_;
    lastSeq_ = r.seq;
    lastHash_ = r.hash;
    lastTime_ = r.time;
    return true;
}

AuditVerification VerifyAuditFiles(const QStringList& files,
                                   const std::function<void(const AuditRecord&)>& onRecord) {
    AuditVerification result;
    for (qsizetype f = 0; f < files.size(); ++f) {
        const QString name = QFileInfo(files[f]).fileName();
        QFile file(files[f]);
        // An unreadable file stops verification, and the chain keeps what the earlier files gave.
        if (!file.open(QIODevice::ReadOnly)) {
            result.readError = files[f] + QStringLiteral(": ") + file.errorString();
            return result;
        }
        const bool lastFile = f + 1 == files.size();
        qint64 lineNumber = 0;
        while (!file.atEnd()) {
            QByteArray line = file.readLine(audit::MaxLineBytes + 2);
            ++lineNumber;
            const bool complete = line.endsWith('\n');
            // Without a line end and not at the end of the file, the read stopped at its size
            // limit.
            if (!complete && !file.atEnd()) {
                // Longer than any record: skip to its end.
                while (!file.atEnd() && !file.readLine(64 * 1024).endsWith('\n')) {
                }
                result.chain.Add(line, name, lineNumber); // breaks (too long)
                continue;
            }
            if (complete)
                line.chop(1);
            const auto parsed = audit::ParseLine(line);
            if (!complete && lastFile && result.chain.Intact()) {
                // The end of the log: a line cut short by a kill is no
                // tampering; one that is whole but lost its line end counts.
                AuditChain probe = result.chain;
                if (!parsed || !probe.Add(line, name, lineNumber)) {
                    result.tornBytes = line.size();
                    result.tornFile = name;
                    break;
                }
            }
            // An unfinished line in an earlier file cannot be a kill at the log's end, so it is
            // added as an empty line instead of its text.
            if (!complete && !lastFile)
                result.chain.Add(QByteArray(), name, lineNumber); // an unfinished line inside
            else
                result.chain.Add(line, name, lineNumber);
            if (parsed && onRecord)
                onRecord(parsed->record);
        }
    }
    return result;
}

// A read error or a break is printed alone. Otherwise the output is the count line, then any
// torn-line note, then the last hash when there are records.
QStringList VerificationText(const AuditVerification& result) {
    QStringList out;
    if (!result.readError.isEmpty()) {
        out << QStringLiteral("cannot read ") + result.readError;
        return out;
    }
    const AuditChain& chain = result.chain;
    if (const auto& b = chain.FirstBreak()) {
        QString where = b->file + QStringLiteral(" line ") + QString::number(b->line);
        if (b->seq > 0)
            where += QStringLiteral(", seq ") + QString::number(b->seq);
        out << QStringLiteral("chain broken at record %1 (%2): %3")
                   .arg(b->record)
                   .arg(where, b->reason);
        return out;
    }
    if (chain.Records() == 0)
        out << QStringLiteral("0 records");
    else
        out << QStringLiteral("%1 records, chain intact, first %2, last %3")
                   .arg(chain.Records())
                   .arg(chain.FirstTime(), chain.LastTime());
    if (result.tornBytes > 0)
        out << QStringLiteral(
                   "last line torn (a write the program did not finish, %1 bytes in %2); "
                   "not part of the chain")
                   .arg(result.tornBytes)
                   .arg(result.tornFile);
    if (chain.Records() > 0)
        out << QStringLiteral("last hash ") + chain.LastHash();
    return out;
}

} // namespace lmt::server
