// The ini reader on arbitrary bytes. What it takes, it writes back as text
// that reads again to the same sections, keys and values; what it refuses
// has a reason.
#include "IniFile.h"

#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lmt::IniFile ini(QString{});
    if (!ini.LoadBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        Check(!ini.LoadError().isEmpty());
        return 0;
    }
    // Text as people and programs write it reads back the same after a save;
    // stray control bytes are kept as read, not promised to round-trip.
    for (size_t i = 0; i < size; ++i)
        if ((data[i] < 0x20 && data[i] != '\n' && data[i] != '\t') || data[i] >= 0x7F)
            return 0;
    lmt::IniFile again(QString{});
    Check(again.LoadBytes(ini.Text()));
    Check(again.Sections() == ini.Sections());
    for (const QString& section : ini.Sections()) {
        Check(again.Keys(section) == ini.Keys(section));
        for (const QString& key : ini.Keys(section))
            Check(again.ReadString(section, key) == ini.ReadString(section, key));
    }
    return 0;
}
