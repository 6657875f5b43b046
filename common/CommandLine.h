#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace lmt {

// The command line of every program of the suite: the same --help and
// --version, --config-dir and --net-port with one meaning everywhere, numbers
// checked against their range while parsing, and one form of usage error
// (one line on standard error, exit status 2).
//
// It parses before any application object exists: whether a program needs
// QApplication or QCoreApplication (or none, for --help) depends on the
// arguments, and help2man must get --help without a display.
class CommandLine {
public:
    // `program` is the name shown in texts ("lmtserver", "lmtsim lmt9").
    CommandLine(QString program, QString description,
                QString version = QStringLiteral(LMT_VERSION));

    void AddFlag(const QString& name, const QString& help);
    // An option with a value; `valueName` shows in --help ("DEVICE").
    void AddValue(const QString& name, const QString& valueName, const QString& help,
                  const QString& defaultValue = {});
    // A whole number that must lie in [min, max]: decimal, or hexadecimal
    // after "0x" or "$".
    void AddNumber(const QString& name, const QString& valueName, const QString& help,
                   long long min, long long max, long long defaultValue);
    // --config-dir DIR: the folder of `files` (named in --help).
    void AddConfigDir(const QString& files);
    // --net-port N: the TCP and UDP port, 10001 unless moved.
    void AddNetPort();
    // Words that are not options; without one declared, a stray word is a usage error.
    void AddPositional(const QString& name, const QString& help, const QString& syntax = {});
    // Everything after the first word belongs to it (lmtsim's device gets its own options).
    void StopAtFirstWord();
    // Text shown after the options in --help.
    void SetTrailer(const QString& text) { trailer_ = text; }

    // What parsing came to. With `run` false the program ends at once with
    // `exitCode` after printing `text` (to standard output when exitCode is 0,
    // else to standard error).
    struct Outcome {
        bool run = true;
        int exitCode = 0;
        QString text;
    };
    // `arguments` starts with the program's own name, as argv does.
    Outcome Check(const QStringList& arguments);
    // Check() and print; std::nullopt means run on, otherwise return the value from main.
    std::optional<int> Parse(const QStringList& arguments);
    std::optional<int> Parse(int argc, char** argv);

    bool IsSet(const QString& name) const { return parser_.isSet(name); }
    QString Value(const QString& name) const { return parser_.value(name); }
    QStringList Values(const QString& name) const { return parser_.values(name); }
    // A number option's value (its default when not given); only after a Check() that ran on.
    long long Number(const QString& name) const;
    QStringList Positional() const { return parser_.positionalArguments(); }
    quint16 NetPort() const { return quint16(Number(QStringLiteral("net-port"))); }
    // --config-dir when given, otherwise DefaultConfigDir().
    QString ConfigDir() const;
    bool ConfigDirGiven() const { return IsSet(QStringLiteral("config-dir")); }

    QString HelpText() const;
    QString VersionText() const { return program_ + QLatin1Char(' ') + version_; }
    // A usage error found after parsing, in the same form as the helper's own:
    // prints "PROGRAM: message" and a pointer to --help on standard error; returns 2.
    int UsageError(const QString& message) const;

private:
    QString ErrorText(const QString& message) const;

    struct Range {
        long long min;
        long long max;
    };
    QString program_;
    QString version_;
    QString trailer_;
    QCommandLineParser parser_;
    std::map<QString, Range> ranges_;
    std::map<QString, long long> numbers_;
    bool positionalAllowed_ = false;
};

// A whole number as the programs take it: decimal, or hexadecimal after "0x"
// or "$"; no sign, no blanks. std::nullopt for anything else.
std::optional<long long> ParseWholeNumber(const QString& text);

// The folder a program keeps its ini file in when --config-dir is not given.
// That is the program's own folder, as on the limiters' original platform,
// unless the folder cannot take the file: it is not writable, or it lies under
// /usr, which belongs to the package manager even for root. Then the user's
// configuration folder is used (~/.config/lmt).
QString DefaultConfigDir();
// The rule above with its inputs given, for tests.
QString ChooseConfigDir(const QString& programDir, const QString& userDir,
                        const std::function<bool(const QString&)>& writable);
// The folder of the running executable (known before QCoreApplication exists).
QString ProgramDir();

} // namespace lmt
