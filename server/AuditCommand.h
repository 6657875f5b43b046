#pragma once

#include <QString>
#include <QStringList>

namespace lmt::server {

// `lmtserver --verify-audit [FILE...]`: checks the chain of the audit log,
// across the files in the order given (default: the config folder's
// LMT9Audit.log.9 .. .1 and LMT9Audit.log). Prints "N records, chain intact,
// first TIME, last TIME" and returns 0, or names the first record that does
// not match and returns 1.
int RunVerifyAudit(const QStringList& files, const QString& configDir);

// `lmtserver --audit-report FROM TO`: the changes of the period as a table.
// Returns 0; 1 when the log cannot be read; 2 for a time it cannot read.
int RunAuditReport(const QString& from, const QString& to, const QString& configDir);

} // namespace lmt::server
