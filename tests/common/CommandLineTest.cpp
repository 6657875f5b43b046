/*
 * Exercises a command-line helper through a sample program that registers a flag, a repeatable
 * value, a bounded number with a default, a config folder and a network port. A table of argument
 * lists is run through Check, comparing whether it says to run, the exit code and a piece of the
 * text it produces. Further tests call Check first and then read parsed values back through the
 * accessors. They also cover stopping at the first plain word, the help trailer, whole-number
 * parsing in decimal and two hex forms, and the choice of config folder.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

using lmt::CommandLine;

namespace {

// A program with one of everything the helper offers.
struct SampleLine : CommandLine {
    SampleLine()
        : CommandLine(QStringLiteral("lmtsample"), QStringLiteral("A sample program."),
                      QStringLiteral("1.2.3")) {
        AddFlag(QStringLiteral("headless"), QStringLiteral("No windows."));
        AddValue(QStringLiteral("port"), QStringLiteral("DEVICE"), QStringLiteral("Serial port."));
        // log-level takes 0 to 2 and defaults to 1; LevelAboveRange tests the upper bound and
        // ValuesAndDefaultsAfterARun the default.
        AddNumber(QStringLiteral("log-level"), QStringLiteral("0|1|2"), QStringLiteral("Level."), 0,
                  2, 1);
        // The ini name given here shows up in help as "Folder of LMTSAMPLE.ini", which
        // HelpListsTheConfigFiles checks.
        AddConfigDir(QStringLiteral("LMTSAMPLE.ini"));
        // Adds --net-port, whose range of 1 to 65535 the Port cases test at both ends and just
        // outside them.
        AddNetPort();
    }
};

// One row of the table: arguments in, and the run decision, exit status and expected text fragment
// out.
struct Case {
    const char* name;
    QStringList args; // after the program's name
    bool run;
    int exitCode;
    const char* textHas; // part of what is printed
};

// ctest lists the case by its name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, ParsesOrEndsWithTheRightStatus) {
    const Case& c = GetParam();
    SampleLine line;
    // Check takes an argv-style list, so the program's name goes in front of the case's arguments.
    const CommandLine::Outcome outcome =
        line.Check(QStringList{QStringLiteral("lmtsample")} + c.args);
    EXPECT_EQ(outcome.run, c.run) << qPrintable(outcome.text);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    // Only part of the text is matched, so fuller help or error wording does not break a case.
    EXPECT_TRUE(outcome.text.contains(QLatin1String(c.textHas))) << qPrintable(outcome.text);
}

// Each test is named after Case::name, so every name must be unique and consist only of letters,
// digits or underscores. HelpWinsOverABadNumber shows that --help still ends with status 0 after
// an invalid port. PortNegative uses the "=" form so that "-1" is read as a value and not as an
// option.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineCases,
    ::testing::Values(
        Case{"Nothing", {}, true, 0, ""},
        Case{"Version", {"--version"}, false, 0, "lmtsample 1.2.3\n"},
        Case{"VersionShort", {"-v"}, false, 0, "lmtsample 1.2.3\n"},
        Case{
            "HelpNamesTheProgramAndItsOptions", {"--help"}, false, 0, "Usage: lmtsample [options]"},
        Case{"HelpListsTheConfigFiles", {"-h"}, false, 0, "Folder of LMTSAMPLE.ini"},
        Case{"HelpWinsOverABadNumber", {"--net-port", "0", "--help"}, false, 0, "--net-port <N>"},
        Case{"PortTooHigh",
             {"--net-port", "70000"},
             false,
             2,
             "lmtsample: --net-port: '70000' is not a number from 1 to 65535"},
        Case{"PortZero", {"--net-port", "0"}, false, 2, "from 1 to 65535"},
        Case{"PortNotANumber", {"--net-port", "x"}, false, 2, "'x' is not a number"},
        Case{"PortNegative", {"--net-port=-1"}, false, 2, "'-1' is not a number"},
        Case{"PortLowest", {"--net-port", "1"}, true, 0, ""},
        Case{"PortHighestInHex", {"--net-port", "0xFFFF"}, true, 0, ""},
        Case{"LevelAboveRange",
             {"--log-level", "3"},
             false,
             2,
             "--log-level: '3' is not a number from 0 to 2"},
        Case{"LevelWithBlank", {"--log-level", " 1"}, false, 2, "is not a number"},
        Case{"ValueMissing", {"--port"}, false, 2, "Missing value after '--port'"},
        Case{"UnknownOption", {"--colour"}, false, 2, "Unknown option 'colour'"},
        Case{"StrayWord", {"headless"}, false, 2, "unexpected argument 'headless'"},
        Case{"ErrorsPointToHelp", {"--bogus"}, false, 2, "Try 'lmtsample --help'"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CommandLine, ValuesAndDefaultsAfterARun) {
    SampleLine line;
    // "--port" is given twice and both values are kept in order. "$2711" is hex 0x2711, so the
    // port comes out as 10001.
    ASSERT_TRUE(line.Check({QStringLiteral("lmtsample"), QStringLiteral("--port"),
                            QStringLiteral("/dev/a"), QStringLiteral("--port"),
                            QStringLiteral("/dev/b"), QStringLiteral("--headless"),
                            QStringLiteral("--net-port"), QStringLiteral("$2711")})
                    .run);
    EXPECT_TRUE(line.IsSet(QStringLiteral("headless")));
    EXPECT_EQ(line.Values(QStringLiteral("port")),
              QStringList({QStringLiteral("/dev/a"), QStringLiteral("/dev/b")}));
    EXPECT_EQ(line.NetPort(), 10001);
    EXPECT_EQ(line.Number(QStringLiteral("log-level")), 1); // the default
    EXPECT_FALSE(line.ConfigDirGiven());
}

TEST(CommandLine, ConfigDirGivenWins) {
    SampleLine line;
    ASSERT_TRUE(line.Check({QStringLiteral("lmtsample"), QStringLiteral("--config-dir"),
                            QStringLiteral("/srv/lmt")})
                    .run);
    EXPECT_TRUE(line.ConfigDirGiven());
    EXPECT_EQ(line.ConfigDir(), QStringLiteral("/srv/lmt"));
}

// lmtsim hands everything after the device's name to the device's own parser.
TEST(CommandLine, StopAtFirstWordLeavesTheRestToTheDevice) {
    // This overload is given no version string, and the line has a positional DEVICE argument.
    CommandLine line(QStringLiteral("lmtsim"), QStringLiteral("Devices."));
    line.AddPositional(QStringLiteral("DEVICE"), QStringLiteral("lmt9 or lmt67"));
    // Once the first plain word is seen, everything after it is taken as positional, even words
    // that look like options.
    line.StopAtFirstWord();
    ASSERT_TRUE(
        line.Check({QStringLiteral("lmtsim"), QStringLiteral("lmt67"), QStringLiteral("--version"),
                    QStringLiteral("--baud"), QStringLiteral("0")})
            .run);
    EXPECT_EQ(line.Positional(), QStringList({QStringLiteral("lmt67"), QStringLiteral("--version"),
                                              QStringLiteral("--baud"), QStringLiteral("0")}));
}

TEST(CommandLine, HelpEndsWithTheTrailer) {
    SampleLine line;
    line.SetTrailer(QStringLiteral("Exit status: 0 done, 2 usage."));
    const QString help = line.Check({QStringLiteral("lmtsample"), QStringLiteral("--help")}).text;
    EXPECT_TRUE(help.endsWith(QStringLiteral("Exit status: 0 done, 2 usage.\n")))
        << qPrintable(help);
}

struct NumberCase {
    const char* text;
    std::optional<long long> value;
};

// Accepted forms are plain decimal, 0x or 0X, and $. There must be at least one digit after the
// prefix. Signs, blanks, fractions, exponents and non-ASCII digits are rejected. 4294967295 (2^32
// - 1) is accepted, but a 13-digit number is not.
TEST(ParseWholeNumber, DecimalAndBothHexForms) {
    const NumberCase cases[] = {
        {"0", 0},
        {"38400", 38400},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$ff", 255},
        {"4294967295", 4294967295LL},
        {"$FFFFFFFF", 4294967295LL},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"1e3", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"0x1G", std::nullopt},
        {"\xd9\xa3", std::nullopt},      // an Arabic-Indic three: a digit, but not ours
        {"9999999999999", std::nullopt}, // more digits than any option needs
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(lmt::ParseWholeNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

// The program's folder unless it cannot take the ini file.
TEST(ConfigDir, FallsBackToTheUserFolderWhenTheProgramFolderCannotTakeTheFile) {
    // Arguments: the program's folder, the user's fallback folder, and a writability probe that
    // each row stubs.
    struct Row {
        const char* programDir;
        bool writable;
        const char* expected;
    };
    // /usr and the folders below it fall back even when writable. /usrlocal/bin is kept, so the
    // match is on whole path components and not on a text prefix.
    const Row rows[] = {
        {"/opt/lmt/bin", true, "/opt/lmt/bin"},
        {"/opt/lmt/bin", false, "/home/u/.config/lmt"},
        {"/usr/bin", true, "/home/u/.config/lmt"}, // root can write there, but dpkg owns it
        {"/usr/local/bin", true, "/home/u/.config/lmt"},
        {"/usr", true, "/home/u/.config/lmt"},
        {"/usrlocal/bin", true, "/usrlocal/bin"},
        {"/home/u/lmt/build/bin", true, "/home/u/lmt/build/bin"},
    };
    for (const Row& r : rows) {
        const QString chosen = lmt::ChooseConfigDir(QString::fromLatin1(r.programDir),
                                                    QStringLiteral("/home/u/.config/lmt"),
                                                    [&](const QString&) { return r.writable; });
        EXPECT_EQ(chosen, QString::fromLatin1(r.expected)) << r.programDir;
    }
}

} // namespace
