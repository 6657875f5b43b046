/*
 * Parses the suite's command lines on top of QCommandLineParser and picks the folder for the ini
 * file. Options are declared first, then Check parses, handles help and version, rejects stray
 * words and range-checks each number option into numbers_. Parse prints what Check returns and
 * hands main its exit code. ParseWholeNumber, ChooseConfigDir, ProgramDir and DefaultConfigDir
 * also stand alone.
 */
#include "CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace lmt {

namespace {

// These must match the long names registered in the constructor, because Check looks the options
// up by them.
const QString HelpName = QStringLiteral("help");
const QString VersionName = QStringLiteral("version");

// Long enough for any 32-bit value in decimal or hex, short enough never to overflow.
constexpr int MaxDigits = 12;

} // namespace

// For example, "0x1F" leaves the digits "1F" in base 16, so the value is 1 * 16 + 15 = 31. The
// prefix check ignores case, so "0X1f" gives the same result. "0x" alone, a sign or a blank gives
// std::nullopt.
std::optional<long long> ParseWholeNumber(const QString& text) {
    QStringView digits(text);
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    } else if (digits.startsWith(QLatin1Char('$'))) {
        digits = digits.mid(1);
        base = 16;
    }
    if (digits.isEmpty() || digits.size() > MaxDigits)
        return std::nullopt;
    long long value = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        // Letters count only in base 16, so "1a" without a prefix fails.
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// Help and version are registered as ordinary options, so Check, not the parser, decides what to
// print for them.
CommandLine::CommandLine(QString program, QString description, QString version)
    : program_(std::move(program)), version_(std::move(version)) {
    parser_.setApplicationDescription(description);
    parser_.addOption(
        QCommandLineOption({QStringLiteral("h"), HelpName}, QStringLiteral("Show this help.")));
    parser_.addOption(QCommandLineOption({QStringLiteral("v"), VersionName},
                                         QStringLiteral("Show the version.")));
}

void CommandLine::AddFlag(const QString& name, const QString& help) {
    parser_.addOption(QCommandLineOption(name, help));
}

void CommandLine::AddValue(const QString& name, const QString& valueName, const QString& help,
                           const QString& defaultValue) {
    parser_.addOption(QCommandLineOption(name, help, valueName, defaultValue));
}

// The default is stored as decimal text and checked in Check like a typed value, so a default
// outside [min, max] makes every run a usage error.
void CommandLine::AddNumber(const QString& name, const QString& valueName, const QString& help,
                            long long min, long long max, long long defaultValue) {
    parser_.addOption(QCommandLineOption(name, help, valueName, QString::number(defaultValue)));
    ranges_[name] = Range{min, max};
}

void CommandLine::AddConfigDir(const QString& files) {
    AddValue(QStringLiteral("config-dir"), QStringLiteral("DIR"),
             QStringLiteral("Folder of %1 (default: the program's folder, or ~/.config/lmt when "
                            "that folder is not writable or lies under /usr).")
                 .arg(files));
}

void CommandLine::AddNetPort() {
    AddNumber(QStringLiteral("net-port"), QStringLiteral("N"),
              QStringLiteral("TCP and UDP port of the server (default 10001)."), 1, 65535, 10001);
}

void CommandLine::AddPositional(const QString& name, const QString& help, const QString& syntax) {
    parser_.addPositionalArgument(name, help, syntax);
    positionalAllowed_ = true;
}

void CommandLine::StopAtFirstWord() {
    // After the first positional word, later words that look like options are kept as positional
    // arguments.
    parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
}

// numbers_ is cleared first, so a second call keeps no value from the first. ranges_ is a std::map
// and is walked in name order, so when two numbers are bad, the error is reported for the name
// that sorts first. For example, "--net-port 0" gives 0, which is below 1, so the result is exit 2
// with "--net-port: '0' is not a number from 1 to 65535". The default Outcome means run on.
CommandLine::Outcome CommandLine::Check(const QStringList& arguments) {
    numbers_.clear();
    if (!parser_.parse(arguments))
        return {false, 2, ErrorText(parser_.errorText())};
    // Help and version win over anything else on the line, as users expect.
    if (parser_.isSet(HelpName))
        return {false, 0, HelpText()};
    if (parser_.isSet(VersionName))
        return {false, 0, VersionText() + QLatin1Char('\n')};
    if (!positionalAllowed_ && !parser_.positionalArguments().isEmpty())
        return {false, 2,
                ErrorText(QStringLiteral("unexpected argument '%1'")
                              .arg(parser_.positionalArguments().first()))};
    for (const auto& [name, range] : ranges_) {
        const QString text = parser_.value(name);
        const auto value = ParseWholeNumber(text);
        if (!value || *value < range.min || *value > range.max)
            return {false, 2,
                    ErrorText(QStringLiteral("--%1: '%2' is not a number from %3 to %4")
                                  .arg(name, text)
                                  .arg(range.min)
                                  .arg(range.max))};
        numbers_[name] = *value;
    }
    return {};
}

std::optional<int> CommandLine::Parse(const QStringList& arguments) {
    const Outcome outcome = Check(arguments);
    if (outcome.run)
        return std::nullopt;
    // Exit code 0 sends the text to standard output and any other code sends it to standard error;
    // only standard output is flushed here.
    std::fputs(outcome.text.toLocal8Bit().constData(), outcome.exitCode == 0 ? stdout : stderr);
    std::fflush(stdout);
    return outcome.exitCode;
}

// Each argv entry is decoded with the local 8-bit encoding.
std::optional<int> CommandLine::Parse(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return Parse(arguments);
}

// A missing name stops debug builds at the assert, while release builds return 0.
long long CommandLine::Number(const QString& name) const {
    const auto it = numbers_.find(name);
    Q_ASSERT(it != numbers_.end());
    return it == numbers_.end() ? 0 : it->second;
}

QString CommandLine::ConfigDir() const {
    return ConfigDirGiven() ? Value(QStringLiteral("config-dir")) : DefaultConfigDir();
}

QString CommandLine::HelpText() const {
    // Qt names the program after the running executable; lmtsim's devices are
    // "lmtsim lmt9", and before QCoreApplication exists there is no name at all.
    QString text = parser_.helpText();
    const qsizetype usageEnd = text.indexOf(QLatin1Char('\n'));
    const QString usage = text.left(usageEnd);
    // For example, a first line "Usage: ./lmtsim [options]" keeps " [options]" and becomes "Usage:
    // lmtsim lmt9 [options]". With no " [" on that line, only the program name follows "Usage: ".
    const qsizetype rest = usage.indexOf(QLatin1String(" ["));
    text.replace(0, usageEnd,
                 QStringLiteral("Usage: ") + program_ + (rest >= 0 ? usage.mid(rest) : QString()));
    if (!trailer_.isEmpty())
        text += QLatin1Char('\n') + trailer_;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

QString CommandLine::ErrorText(const QString& message) const {
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program_, message);
}

int CommandLine::UsageError(const QString& message) const {
    std::fputs(ErrorText(message).toLocal8Bit().constData(), stderr);
    return 2;
}

// Cleaning the path makes "/usr/" and "/usr/./bin" count as lying under /usr, while "/usr2" does
// not. The writable test gets the cleaned path, but the uncleaned programDir is what is returned.
QString ChooseConfigDir(const QString& programDir, const QString& userDir,
                        const std::function<bool(const QString&)>& writable) {
    const QString clean = QDir::cleanPath(programDir);
    const bool packaged =
        clean == QLatin1String("/usr") || clean.startsWith(QLatin1String("/usr/"));
    if (!packaged && writable(clean))
        return programDir;
    return userDir;
}

// When /proc/self/exe cannot be resolved, canonicalFilePath() is empty, and the application's
// folder is used if an application object exists, otherwise the current folder.
QString ProgramDir() {
    // /proc/self/exe names the executable even before QCoreApplication exists.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.canonicalFilePath();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

QString DefaultConfigDir() {
    const QString userDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/lmt");
    const QString dir = ChooseConfigDir(
        ProgramDir(), userDir, [](const QString& path) { return QFileInfo(path).isWritable(); });
    // The programs write their ini file on the first start; its folder must exist by then.
    if (dir == userDir)
        QDir().mkpath(dir);
    return dir;
}

} // namespace lmt
