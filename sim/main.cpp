// lmtsim: stand-ins for the devices the suite talks to, for tests, demos and
// installer training. The first argument picks the device.
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#ifdef LMT_SIM_HAS_LMT9
int RunLmt9(int argc, char** argv);
#endif
#ifdef LMT_SIM_HAS_LMT67
int RunLmt67(int argc, char** argv);
#endif
#ifdef LMT_SIM_HAS_UPDATES
int RunUpdates(int argc, char** argv);
#endif

namespace {
void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: lmtsim DEVICE [options]\n"
                 "Devices:\n"
                 "  lmt9     LMT9 limiter (or --display: its display unit) on a pseudo-terminal\n"
                 "  lmt67    LMT6RX/LMT7RX limiter at 300 baud on a pseudo-terminal\n"
                 "  updates  the update web server on 127.0.0.1\n"
                 "lmtsim DEVICE --help lists the options of one device.\n");
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("lmtsim %s\n", LMT_VERSION);
        return 0;
    }
    // With a standard stream closed, a device's pseudo-terminal would take its
    // number and the console would read the line: fill the gaps first.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0)
            ::open("/dev/null", O_RDWR);
    std::signal(SIGPIPE, SIG_IGN);  // a reader of our output that went away is no reason to die

    // The device's own parser sees "lmtsim DEVICE" as its program name.
#ifdef LMT_SIM_HAS_LMT9
    if (!std::strcmp(argv[1], "lmt9"))
        return RunLmt9(argc - 1, argv + 1);
#endif
#ifdef LMT_SIM_HAS_LMT67
    if (!std::strcmp(argv[1], "lmt67"))
        return RunLmt67(argc - 1, argv + 1);
#endif
#ifdef LMT_SIM_HAS_UPDATES
    if (!std::strcmp(argv[1], "updates"))
        return RunUpdates(argc - 1, argv + 1);
#endif
    std::fprintf(stderr, "lmtsim: unknown device '%s'\n", argv[1]);
    Usage(stderr);
    return 2;
}
