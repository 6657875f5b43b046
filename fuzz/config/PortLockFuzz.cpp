// The owner's process id in a serial port's lock file, read from a folder
// every user may write, on arbitrary bytes: never an id that would ask about
// a process group or every process (0 or below), and one read from text
// stands in it.
#include <core/StalePortLock.h>

#include <climits>
#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qint64 pid = lmt::config::StalePortLock::ParseOwner(bytes);
    Check(pid >= 0 && pid <= INT_MAX);
    if (pid > 0 && bytes.size() != 4)
        Check(bytes.contains(QByteArray::number(pid)));
    return 0;
}
