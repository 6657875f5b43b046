// The Debian packages as an installer gets them: what each holds, what
// Debian's own checkers say of them, and the programs run from the unpacked
// packages (no file of the build tree in reach) serving the simulated limiter
// with the service's own command line. The PackageBuild step of ctest builds
// the packages first.
#include <support/BuildPaths.h>
#include <support/Process.h>
#include <support/TempDir.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

using lmt::test::ChildProcess;
using lmt::test::TempDir;

// The four packages that every Unpacked test unpacks and the lint test checks, named by Debian
// package rather than by program.
const QStringList Packages{"lmt-server", "lmt-client", "lmt-config", "lmt-sim"};

// Debian's tools are installed by ./lmt setup; a machine without one skips
// what needs it.
#define REQUIRE_TOOL(name)                                                                         \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral(name)).isEmpty())                        \
            GTEST_SKIP() << name << " is not installed (./lmt setup installs it)";                 \
    } while (false)

// The outcome of one tool run. exitCode stays −1 unless the tool ended normally, so a crash or a
// kill never reads as status 0.
struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to 5 s for the start and then timeoutMs for the end. A tool that fails either wait is
// killed and reported as unfinished. Whatever it wrote before that is still read from its pipes.
ToolRun RunTool(const QString& program, const QStringList& args, int timeoutMs = 30000) {
    QProcess process;
    process.start(program, args);
    ToolRun run;
    run.finished = process.waitForStarted(5000) && process.waitForFinished(timeoutMs);
    if (!run.finished)
        process.kill();
    // exitCode() carries no meaning after a crash, so only a normal exit supplies it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The fixture's folder of packages (ctest's PackageBuild makes them there).
QString PackageDir() {
    return lmt::test::BuildPath(QStringLiteral("tests/package/debs"));
}

// The one .deb of a package in the fixture's folder.
QString DebFile(const QString& package) {
    // Needs exactly one file matching "<package>_*.deb". No match, or two builds lying side by
    // side, both give an empty path, which makes SetUp and the lint test fail rather than pick
    // one.
    const QStringList found =
        QDir(PackageDir()).entryList({package + QStringLiteral("_*.deb")}, QDir::Files);
    return found.size() == 1 ? QDir(PackageDir()).filePath(found.first()) : QString();
}

// The packages unpacked with dpkg -x, each into its own root, as dpkg would
// lay them out under /.
class Unpacked : public ::testing::Test {
protected:
    // Each package goes into its own folder under dir_, so a file shipped by one package cannot be
    // reached through another package's root. The first package that is missing or fails to unpack
    // stops the fixture.
    void SetUp() override {
        for (const QString& package : Packages) {
            const QString deb = DebFile(package);
            ASSERT_FALSE(deb.isEmpty())
                << "no " << package.toStdString() << " in " << PackageDir().toStdString()
                << " (ctest's PackageBuild makes it)";
            const ToolRun run = RunTool(QStringLiteral("dpkg"), {"-x", deb, Root(package)});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        }
    }
    QString Root(const QString& package) const { return dir_.filePath(package); }
    // path must begin with '/', as every caller's does, because it is appended to the root with no
    // separator.
    QString PathIn(const QString& package, const QString& path) const {
        return Root(package) + path;
    }
    // The temporary folder holding all four package roots for the length of one test.
    TempDir dir_;
};

// Reads one control field from the .deb itself. An unknown field or an unfound package gives an
// empty string, which fails the callers' contains checks.
QString Field(const QString& package, const QString& field) {
    return RunTool(QStringLiteral("dpkg-deb"), {"--field", DebFile(package), field}).out.trimmed();
}

struct Contents {
    const char* package;
    QStringList paths;
};

TEST_F(Unpacked, EachPackageHoldsItsProgramsAndWhatTheyNeed) {
    const auto withDocs = [](const char* package, QStringList paths) {
        paths
            << QStringLiteral("/usr/share/doc/%1/copyright").arg(QLatin1String(package))
            << QStringLiteral("/usr/share/doc/%1/changelog.Debian.gz").arg(QLatin1String(package));
        return Contents{package, paths};
    };
    const QString icons = QStringLiteral("/usr/share/icons/hicolor/");
    const Contents table[] = {
        withDocs("lmt-server",
                 {"/usr/bin/lmtserver", "/usr/share/man/man1/lmtserver.1.gz",
                  "/usr/lib/systemd/system/lmtserver.service", "/etc/default/lmtserver",
                  "/usr/share/applications/lmtserver.desktop",
                  icons + "scalable/apps/lmtserver.svg", icons + "48x48/apps/lmtserver.png"}),
        withDocs("lmt-client",
                 {"/usr/bin/lmtclient", "/usr/bin/lmtctl", "/usr/share/man/man1/lmtclient.1.gz",
                  "/usr/share/man/man1/lmtctl.1.gz", "/usr/share/applications/lmtclient.desktop",
                  icons + "scalable/apps/lmtclient.svg", icons + "48x48/apps/lmtclient.png"}),
        withDocs("lmt-config",
                 {"/usr/bin/lmtconfig", "/usr/share/man/man1/lmtconfig.1.gz",
                  "/usr/share/applications/lmtconfig.desktop",
                  icons + "scalable/apps/lmtconfig.svg", icons + "48x48/apps/lmtconfig.png"}),
        withDocs("lmt-sim", {"/usr/bin/lmtsim", "/usr/share/man/man1/lmtsim.1.gz"}),
    };
    for (const Contents& c : table) {
        const QString package = QLatin1String(c.package);
        // isFile() is false for a folder or a missing path, so each listed path must be a regular
        // file.
        for (const QString& path : c.paths)
            EXPECT_TRUE(QFileInfo(PathIn(package, path)).isFile())
                << c.package << ": " << path.toStdString();
        // dpkg-shlibdeps found the Qt libraries the programs link.
        EXPECT_TRUE(
            Field(package, QStringLiteral("Depends")).contains(QLatin1String("libqt6core6")))
            << c.package;
    }
    // Of the four, only the server package is checked for a dependency on adduser.
    EXPECT_TRUE(Field(QStringLiteral("lmt-server"), QStringLiteral("Depends"))
                    .contains(QLatin1String("adduser")));
    // The administrator's default file survives upgrades.
    const ToolRun conffiles = RunTool(
        QStringLiteral("dpkg-deb"), {"--info", DebFile(QStringLiteral("lmt-server")), "conffiles"});
    // The conffiles list must be exactly this one path, so no other installed file is marked as
    // configuration.
    EXPECT_EQ(conffiles.out.trimmed(), QStringLiteral("/etc/default/lmtserver"));
}

TEST(Packages, LintianFindsNoErrors) {
    REQUIRE_TOOL("lintian");
    QStringList debs;
    for (const QString& package : Packages)
        debs << DebFile(package);
    // DebFile gives an empty string for any package it cannot find uniquely, so one empty entry
    // means a package is missing.
    ASSERT_FALSE(debs.contains(QString())) << "ctest's PackageBuild makes the packages";
    // --fail-on error makes only errors set the exit status. A display limit of 0 shows every
    // repeated tag. lintian gets four minutes.
    const ToolRun run =
        RunTool(QStringLiteral("lintian"),
                QStringList{"--fail-on", "error", "--tag-display-limit", "0"} + debs, 240000);
    ASSERT_TRUE(run.finished) << "lintian did not end";
    // Its whole verdict in the test's log: warnings are for reading.
    std::printf("lintian:\n%s%s", qPrintable(run.out), qPrintable(run.err));
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Both the exit status and the absence of any output line beginning with "E: " must agree
    // before the run counts as free of errors.
    EXPECT_FALSE(run.out.contains(
        QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)));
}

TEST_F(Unpacked, ServiceUnitPassesSystemdAnalyze) {
    REQUIRE_TOOL("systemd-analyze");
    // The unit as packaged, its program moved to the unpacked one: systemd
    // checks that the program is there (and finds its own units on this
    // machine, which a root of the package alone would lack).
    const QByteArray unit =
        lmt::test::ReadFile(PathIn("lmt-server", "/usr/lib/systemd/system/lmtserver.service"));
    // The trailing space makes the match cover the whole program path followed by its arguments.
    const QByteArray program = "ExecStart=/usr/bin/lmtserver ";
    ASSERT_TRUE(unit.contains(program));
    const TempDir copy;
    // The rewritten unit is checked from a temporary copy, leaving the unpacked package as
    // packaged for the other tests.
    const QString file = copy.Write(
        "lmtserver.service",
        QByteArray(unit).replace(
            program, "ExecStart=" + PathIn("lmt-server", "/usr/bin/lmtserver ").toUtf8()));
    const ToolRun run = RunTool(QStringLiteral("systemd-analyze"), {"verify", "--man=no", file});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Any text on standard error, warnings included, fails the check even when the exit status is
    // 0.
    EXPECT_TRUE(run.err.trimmed().isEmpty()) << run.err.toStdString();
}

TEST_F(Unpacked, MenuEntriesNameTheirProgramAndAnIconAtEverySize) {
    REQUIRE_TOOL("desktop-file-validate");
    // Pairs each package that ships a menu entry with the program it installs; lmt-sim ships none
    // and is left out.
    for (const auto& [package, program] : std::map<QString, QString>{{"lmt-server", "lmtserver"},
                                                                     {"lmt-client", "lmtclient"},
                                                                     {"lmt-config", "lmtconfig"}}) {
        const QString entry = PathIn(package, "/usr/share/applications/" + program + ".desktop");
        const ToolRun valid = RunTool(QStringLiteral("desktop-file-validate"), {entry});
        EXPECT_EQ(valid.exitCode, 0) << valid.out.toStdString() << valid.err.toStdString();
        // Demands empty standard output as well as status 0, since hints printed there would
        // otherwise go unnoticed.
        EXPECT_TRUE(valid.out.trimmed().isEmpty()) << valid.out.toStdString();

        std::map<QString, QString> keys;
        // Splits each line at its first '=' and skips lines with no '=' or a leading one. emplace
        // keeps the first value of a key, so an Exec in a later group cannot replace the main
        // entry's.
        for (const QString& line : QString::fromUtf8(lmt::test::ReadFile(entry)).split('\n'))
            if (const qsizetype eq = line.indexOf('='); eq > 0)
                keys.emplace(line.left(eq), line.mid(eq + 1));
        // Exec must be the bare program name, with no path or arguments, and that name must be an
        // executable under /usr/bin.
        EXPECT_EQ(keys["Exec"], program);
        EXPECT_TRUE(QFileInfo(PathIn(package, "/usr/bin/" + keys["Exec"])).isExecutable());
        const QString icon = keys["Icon"];
        const QString theme = PathIn(package, "/usr/share/icons/hicolor/");
        EXPECT_TRUE(QFileInfo::exists(theme + "scalable/apps/" + icon + ".svg"))
            << icon.toStdString();
        // A missing PNG loads as a null image of size 0x0, so every listed size must exist and
        // measure exactly side by side pixels.
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString size = QStringLiteral("%1x%1").arg(side);
            const QImage png(theme + size + "/apps/" + icon + ".png");
            EXPECT_EQ(png.size(), QSize(side, side))
                << icon.toStdString() << " " << size.toStdString();
        }
    }
}

// The service's command line with its environment, expanded as systemd does:
// "$NAME" becomes the value's words, "${NAME}" the value as one word.
QStringList ServiceCommand(const QString& unitText, const QString& defaultText,
                           const std::map<QString, QString>& overrides) {
    // Later assignments win: first the unit's Environment= values, then the default file, then the
    // caller's overrides.
    std::map<QString, QString> env;
    QString execStart;
    // Splits at the first '=' and strips one pair of surrounding double quotes. A line with no '='
    // or an empty name, such as a blank line of the default file, is ignored.
    const auto assign = [&](const QString& assignment) {
        const qsizetype eq = assignment.indexOf('=');
        if (eq <= 0)
            return;
        QString value = assignment.mid(eq + 1);
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        env[assignment.left(eq)] = value;
    };
    for (const QString& line : unitText.split('\n')) {
        // Each space-separated word after "Environment=" is taken as one assignment. mid(12) and
        // mid(10) skip the lengths of the two prefixes.
        if (line.startsWith(QLatin1String("Environment=")))
            for (const QString& a : line.mid(12).split(' ', Qt::SkipEmptyParts))
                assign(a);
        if (line.startsWith(QLatin1String("ExecStart=")))
            execStart = line.mid(10);
    }
    // Only lines whose very first character is '#' are skipped as comments; the rest are trimmed
    // before being assigned.
    for (const QString& line : defaultText.split('\n'))
        if (!line.startsWith('#'))
            assign(line.trimmed());
    for (const auto& [name, value] : overrides)
        env[name] = value;

    QStringList words;
    // A word that is exactly "$NAME" becomes the value's space-separated words: "--port X" yields
    // two arguments, and an empty or unknown name yields none. Any other word has each "${NAME}"
    // replaced in place and stays one argument.
    for (QString word : execStart.split(' ', Qt::SkipEmptyParts)) {
        if (word.startsWith('$') && !word.startsWith(QLatin1String("${"))) {
            words << env[word.mid(1)].split(' ', Qt::SkipEmptyParts);
            continue;
        }
        for (const auto& [name, value] : env)
            word.replace("${" + name + "}", value);
        words << word;
    }
    return words;
}

TEST_F(Unpacked, InstalledProgramsServeTheSimulatedLimiterWithTheServiceCommandLine) {
    const QString bin = QStringLiteral("/usr/bin/");
    // The simulator's first output line is "PTY " followed by the pseudo-terminal it serves;
    // mid(4) below takes that path.
    ChildProcess sim;
    ASSERT_TRUE(
        sim.Start(PathIn("lmt-sim", bin + "lmtsim"), {"lmt9", "--baud", "0", "--serial", "66051"}));
    const QString ptyLine = sim.ReadLine();
    ASSERT_TRUE(ptyLine.startsWith(QLatin1String("PTY "))) << ptyLine.toStdString();

    // The unit and default file as packaged, with the ports an administrator
    // would set in /etc/default/lmtserver, and /etc/lmt in a temporary folder.
    const quint16 port = lmt::test::FreeTcpUdpPort();
    // SERIAL_PORTS holds the option and the path together, so a bare $SERIAL_PORTS in ExecStart
    // expands to two arguments.
    QStringList command = ServiceCommand(
        QString::fromUtf8(
            lmt::test::ReadFile(PathIn("lmt-server", "/usr/lib/systemd/system/lmtserver.service"))),
        QString::fromUtf8(lmt::test::ReadFile(PathIn("lmt-server", "/etc/default/lmtserver"))),
        {{"SERIAL_PORTS", "--port " + ptyLine.mid(4).trimmed()},
         {"NET_PORT", QString::number(port)},
         {"LOG_LEVEL", "2"}});
    ASSERT_FALSE(command.isEmpty());
    // The command must still name the installed path. It is then run from the unpacked root by
    // putting the package's root in front of that path.
    ASSERT_EQ(command.first(), bin + "lmtserver");
    // "/etc/lmt" must appear as its own argument after the program. That word is swapped for a
    // temporary folder, so the service writes its settings there and not in /etc.
    const qsizetype configAt = command.indexOf(QStringLiteral("/etc/lmt"));
    ASSERT_GT(configAt, 0) << command.join(' ').toStdString();
    const TempDir etc;
    command[configAt] = etc.path();
    ChildProcess server;
    ASSERT_TRUE(server.Start(PathIn("lmt-server", command.first()), command.mid(1)));
    // Waits up to 10 s for the server to print "Receive Alive" before querying it. On failure, the
    // last 2000 characters of its output and its error output go to the log.
    ASSERT_FALSE(server.WaitForLine("Receive Alive", 10000).isNull())
        << server.AllOutput().right(2000).toStdString() << server.ErrorOutput().toStdString();

    ChildProcess ctl;
    ASSERT_TRUE(ctl.Start(PathIn("lmt-client", bin + "lmtctl"),
                          {"--host", "127.0.0.1", "--net-port", QString::number(port), "info"}));
    QStringList info;
    // ReadLine returns a null string when the output ends or its 15 s wait runs out, which ends
    // the loop.
    for (QString line; !(line = ctl.ReadLine(15000)).isNull();)
        info << line;
    // If lmtctl is still running after this wait, the Running check fails before its exit code is
    // read.
    ctl.Process()->waitForFinished(15000);
    ASSERT_FALSE(ctl.Running()) << "lmtctl did not end";
    EXPECT_EQ(ctl.ExitCode(), 0) << ctl.ErrorOutput().toStdString();
    // The serial number given to the simulator with --serial must reach lmtctl's info output
    // through the server.
    EXPECT_TRUE(info.contains(QStringLiteral("Serial: 66051"))) << info.join('|').toStdString();

    // The settings went where the service keeps them.
    EXPECT_TRUE(QFileInfo::exists(etc.filePath("LMT9Server.ini")));
    // The server must stop within 10 s of Terminate and end with status 0.
    ASSERT_TRUE(server.Terminate(10000));
    EXPECT_EQ(server.ExitCode(), 0);
}

// Nothing installed names the folders it was built in: no run path, no
// source path, no test-only setting.
TEST_F(Unpacked, NoFileNamesTheBuildOrSourceFolder) {
    // The UTF-8 forms of both folder paths are searched for in every installed file.
    const QByteArray build = lmt::test::BuildPath().toUtf8();
    const QByteArray source = lmt::test::SourcePath().toUtf8();
    int files = 0;
    for (const QString& package : Packages) {
        // Hidden files count too, in every subfolder of every package root.
        QDirIterator it(Root(package), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QByteArray bytes;
            // Compressed files are unpacked with gzip first, so the folder names are looked for in
            // the text rather than in compressed bytes.
            if (path.endsWith(QLatin1String(".gz")))
                bytes = RunTool(QStringLiteral("gzip"), {"-dc", path}).out.toUtf8();
            else
                bytes = lmt::test::ReadFile(path);
            ++files;
            EXPECT_FALSE(bytes.contains(build))
                << path.toStdString() << " names " << build.toStdString();
            EXPECT_FALSE(bytes.contains(source))
                << path.toStdString() << " names " << source.toStdString();
        }
    }
    // At least one file must have been read, so an empty unpack cannot pass.
    EXPECT_GT(files, 0);
}

} // namespace
