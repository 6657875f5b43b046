// lmtsim: stand-ins for the devices the suite talks to, for tests, demos and
// installer training. The first argument picks the device.
#include "CommandLine.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

int RunLmt9(int argc, char** argv);
int RunLmt67(int argc, char** argv);
int RunUpdates(int argc, char** argv);

int main(int argc, char** argv) {
    lmt::CommandLine line(
        QStringLiteral("lmtsim"),
        QStringLiteral("Stand-ins for the devices of the LMT suite, for tests, demos "
                       "and installer training."));
    line.AddPositional(QStringLiteral("DEVICE"), QStringLiteral("The device to simulate (below)."),
                       QStringLiteral("DEVICE [options]"));
    line.StopAtFirstWord();
    line.SetTrailer(QStringLiteral(
        "Devices:\n"
        "  lmt9     LMT9 limiter (or --display: its display unit) on a pseudo-terminal\n"
        "  lmt67    LMT6RX/LMT7RX limiter at 300 baud on a pseudo-terminal\n"
        "  updates  the maker's update web server on 127.0.0.1\n"
        "lmtsim DEVICE --help lists the options of one device.\n"));
    if (const auto rc = line.Parse(argc, argv))
        return *rc;
    if (line.Positional().isEmpty())
        return line.UsageError(QStringLiteral("which device? lmt9, lmt67 or updates"));

    // With a standard stream closed, a device's pseudo-terminal would take its
    // number and the console would read the line: fill the gaps first.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0)
            ::open("/dev/null", O_RDWR);
    std::signal(SIGPIPE, SIG_IGN); // a reader of our output that went away is no reason to die

    // The device's own parser sees "lmtsim DEVICE" as its program name.
    if (!std::strcmp(argv[1], "lmt9"))
        return RunLmt9(argc - 1, argv + 1);
    if (!std::strcmp(argv[1], "lmt67"))
        return RunLmt67(argc - 1, argv + 1);
    if (!std::strcmp(argv[1], "updates"))
        return RunUpdates(argc - 1, argv + 1);
    return line.UsageError(
        QStringLiteral("unknown device '%1'").arg(QString::fromLocal8Bit(argv[1])));
}
