// Every program answers --help and --version without a display and before
// touching a device, and turns a bad number into one line on standard error
// with exit status 2.
#include <support/Process.h>

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// One command line and the answer the program must give. An empty err accepts any standard error,
// because every string contains the empty string.
struct Case {
    const char* name;
    const char* program;
    QStringList args;
    int exitCode;
    const char* out; // standard output starts with this ("": is empty)
    const char* err; // standard error contains this
};

// ctest lists the case by its name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Runs AnswersOrRefuses once for each Case in the table below.
class ProgramCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramCommandLine, AnswersOrRefuses) {
    const Case& c = GetParam();
    QProcess process;
    // No display: --help and --version must not need one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these variables removed, a case passes only if the program answers without reaching a
    // display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(lmt::test::ProgramPath(QString::fromLatin1(c.program)), c.args);
    // A program that has not ended after 10 s fails the case.
    ASSERT_TRUE(process.waitForFinished(10000)) << c.program << " did not end";
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // A crash is not a normal exit, so it fails here even if the exit code happens to match.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.exitCode) << qPrintable(out) << qPrintable(err);
    // An empty out means standard output must stay empty, as it does for every usage error in the
    // table.
    if (*c.out)
        EXPECT_TRUE(out.startsWith(QLatin1String(c.out))) << qPrintable(out);
    else
        EXPECT_TRUE(out.isEmpty())
            << "an error prints nothing on standard output: " << qPrintable(out);
    EXPECT_TRUE(err.contains(QLatin1String(c.err))) << qPrintable(err);
    // Status 2 marks a usage error, and such a message must also point the user to --help.
    if (c.exitCode == 2) {
        EXPECT_TRUE(err.contains(QStringLiteral("--help"))) << "a usage error points to --help";
    }
}

// LMT_VERSION is a string literal, so adjacent literals join. "lmtctl " VERSION_TEXT is then the
// exact first line: name, space, version, newline. lmtconfig's line takes its own form with the
// suite version in parentheses.
#define VERSION_TEXT LMT_VERSION "\n"

// The lambda names each instance after its Case, such as ServerVersion, so these names must be
// unique and use only letters, digits and underscores. Several err strings give only the start of
// the message, such as "lmtsim: " for a missing device.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramCommandLine,
    ::testing::Values(
        Case{"ServerVersion", "lmtserver", {"--version"}, 0, "lmtserver " VERSION_TEXT, ""},
        Case{"ClientVersion", "lmtclient", {"--version"}, 0, "lmtclient " VERSION_TEXT, ""},
        Case{"CtlVersion", "lmtctl", {"--version"}, 0, "lmtctl " VERSION_TEXT, ""},
        Case{"ConfigVersion",
             "lmtconfig",
             {"--version"},
             0,
             "lmtconfig 4.0.4 (LMT suite " LMT_VERSION ")\n",
             ""},
        Case{"SimVersion", "lmtsim", {"--version"}, 0, "lmtsim " VERSION_TEXT, ""},
        Case{"Lmt9Version", "lmtsim", {"lmt9", "--version"}, 0, "lmtsim lmt9 " VERSION_TEXT, ""},
        Case{"Lmt67Version", "lmtsim", {"lmt67", "--version"}, 0, "lmtsim lmt67 " VERSION_TEXT, ""},
        Case{"ServerHelp", "lmtserver", {"--help"}, 0, "Usage: lmtserver [options]", ""},
        Case{"ClientHelp", "lmtclient", {"--help"}, 0, "Usage: lmtclient [options]", ""},
        Case{"ConfigHelp", "lmtconfig", {"-h"}, 0, "Usage: lmtconfig [options]", ""},
        Case{"Lmt67Help", "lmtsim", {"lmt67", "--help"}, 0, "Usage: lmtsim lmt67 [options]", ""},
        Case{"UpdatesHelp",
             "lmtsim",
             {"updates", "--help"},
             0,
             "Usage: lmtsim updates [options]",
             ""},
        Case{"ServerPortTooHigh",
             "lmtserver",
             {"--headless", "--net-port", "70000"},
             2,
             "",
             "lmtserver: --net-port: '70000' is not a number from 1 to 65535"},
        Case{"ServerLogLevel",
             "lmtserver",
             {"--headless", "--log-level", "3"},
             2,
             "",
             "--log-level: '3' is not a number from 0 to 2"},
        Case{"ClientPortZero",
             "lmtclient",
             {"--net-port", "0"},
             2,
             "",
             "lmtclient: --net-port: '0'"},
        Case{"CtlPortWord",
             "lmtctl",
             {"--host", "127.0.0.1", "--net-port", "x", "info"},
             2,
             "",
             "lmtctl: --net-port: 'x'"},
        Case{"CtlTimeout",
             "lmtctl",
             {"--host", "127.0.0.1", "--timeout", "0", "info"},
             2,
             "",
             "lmtctl: --timeout: '0' is not a number from 1 to 600000"},
        Case{"CtlNoHost", "lmtctl", {"info"}, 2, "", "lmtctl: --host is missing"},
        Case{"ConfigUnknownOption",
             "lmtconfig",
             {"--download", "f", "--baud", "300"},
             2,
             "",
             "lmtconfig: Unknown option 'baud'"},
        Case{"Lmt9Baud",
             "lmtsim",
             {"lmt9", "--baud", "x"},
             2,
             "",
             "lmtsim lmt9: --baud: 'x' is not a number from 0 to 4000000"},
        Case{"Lmt9Probability", "lmtsim", {"lmt9", "--drop", "2"}, 2, "", "lmtsim lmt9: --drop"},
        Case{"Lmt67Baud", "lmtsim", {"lmt67", "--baud", "-5"}, 2, "", "lmtsim lmt67: --baud: '-5'"},
        Case{"Lmt67Model",
             "lmtsim",
             {"lmt67", "--model", "8"},
             2,
             "",
             "--model: '8' is not a number from 6 to 7"},
        Case{"UpdatesPort",
             "lmtsim",
             {"updates", "--port", "70000"},
             2,
             "",
             "lmtsim updates: --port: '70000' is not a number from 0 to 65535"},
        Case{"SimUnknownDevice", "lmtsim", {"lmt8"}, 2, "", "lmtsim: unknown device 'lmt8'"},
        Case{"SimNoDevice", "lmtsim", {}, 2, "", "lmtsim: "}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

// lmtctl's help tells how to keep the password out of the process list.
TEST(ProgramHelp, CtlNamesThePasswordFileAndTheEnvironment) {
    // Unlike the table cases, this run keeps the inherited environment and checks standard output
    // only.
    QProcess process;
    process.start(lmt::test::ProgramPath(QStringLiteral("lmtctl")), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QLatin1String("--password-file FILE"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QLatin1String("LMTCTL_PASSWORD"))) << qPrintable(out);
}
