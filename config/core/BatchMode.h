#pragma once

#include <QString>

namespace lmt {
class Clock;
class SerialLine;
} // namespace lmt

// lmtconfig without windows: one download to a configuration file, or one
// upload from a file, on a given port. Installers run it for a row of limiters.
namespace lmt::config {

struct BatchOptions {
    QString ConfigDir;        // folder of LMT67.ini
    QString Port;             // serial device
    QString DownloadFile;     // download: the file to write
    QString UploadFile;       // upload: the file to read
    QString OperatorName;     // upload: the name the limiter keeps
    bool HasOperator = false; // otherwise [Program] OperatorName of LMT67.ini
};

// Runs one operation on the event loop; returns the exit code: 0 on success,
// 1 with the failure on standard error. A download whose table holds values
// out of range is saved all the same, and ends with 1.
int RunBatch(const BatchOptions& options, SerialLine& line, const Clock& clock);

} // namespace lmt::config
