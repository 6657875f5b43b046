#pragma once

#include <QString>
#include <QStringList>

namespace lmt::server {

// `lmtserver --port DEVICE --upload-firmware FILE`: the firmware session
// without windows and without the network. Finds the limiter on the ports,
// uploads the Intel HEX file, prints a percent line per 10 % on standard
// output. Returns 0 when the limiter confirmed the upload, 1 with the reason
// on standard error. The upload's start and end go into the audit log of
// configDir (when it must be written and cannot, nothing is uploaded).
// Needs a QCoreApplication.
int RunUploadCommand(const QString& file, const QStringList& ports, const QString& configDir,
                     int linkWaitMs = 10000);

} // namespace lmt::server
