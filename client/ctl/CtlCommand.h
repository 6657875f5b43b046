#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace lmt::client::ctl {

// A date as lmtctl writes and reads it: 2026-12-14.
QString IsoDate(const QDate& d);

// One lmtctl command, checked against the memory map before anything is sent.
struct Command {
    enum class Kind {
        Status,
        Info,
        Read,
        Write,
        SaveSettings,
        LoadSettings,
        ShowSettings,
        DiffSettings,
        Clock,
        SetClock,
        History,
        Owner,
        Days,
        Events,
        Samples,
        Report
    };
    Kind kind = Kind::Status;
    uint8_t area = 0;
    int32_t address = 0;
    int count = 0;                             // read
    QByteArray bytes;                          // write
    QStringList files;                         // the settings-file commands
    bool activate = false;                     // load-settings --activate
    QDate date;                                // events, samples; report: FROM
    bool csv = false;                          // samples --csv
    QDate lastDate;                            // report: TO
    QString outDir;                            // report --out
    bool reportPdf = false, reportCsv = false; // report: the files chosen
    QString reportName;                        // report --name
};

inline constexpr int MaxReadCount = 65536;
inline constexpr int MaxWriteCount = 1024;

// A number in decimal, or hexadecimal after "0x" or "$".
std::optional<long long> ParseNumber(const QString& text);
// A command line not taken: says why in *error (when given) and gives no command.
std::optional<Command> Refused(QString* error, const QString& why);

// The command words after the options; on failure `error` says why.
std::optional<Command> ParseCommand(const QStringList& words, QString* error);

// The password for a remote server kept in a file, so that it need not show
// in the process list: the file's first line (its line end dropped), 1 to
// MaxPasswordLength characters without control characters. A file over
// MaxPasswordFile bytes is not read.
inline constexpr int MaxPasswordLength = 28; // what the password line carries
inline constexpr qint64 MaxPasswordFile = 4096;
std::optional<QString> PasswordFromFileText(const QByteArray& bytes, QString* error);
std::optional<QString> ReadPasswordFile(const QString& path, QString* error);

// The bytes as two-digit upper-case hex separated by blanks.
QString HexLine(const QByteArray& bytes);

} // namespace lmt::client::ctl
