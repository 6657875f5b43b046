// lmtconfig's 538-byte configuration file on arbitrary bytes. A file that is
// taken gives time slots the limiter can hold and valid dates, and writing
// it again and reading that back gives the same tables.
#include <core/ConfigFile.h>

#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lmt::config;
    const QDate today(2026, 1, 1);
    ConfigImage image;
    ResetToDefaults(image, today, QString());
    const ConfigImage before = image;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Most random files fail on the first attenuation; every other input
    // keeps only in-range slot values so the rest gets looked at too.
    if (size > 0 && data[0] % 2 == 0 && bytes.size() >= ConfigFileMinimum)
        for (int at = 4; at < 88; at += 4) {
            bytes[at] = char(std::uint8_t(bytes[at]) % 21);
            bytes[at + 2] = char(std::uint8_t(bytes[at + 2]) % 24);
            bytes[at + 3] = char(std::uint8_t(bytes[at + 3]) % 60);
        }
    QString error;
    if (!DecodeConfigFile(bytes, image, today, &error)) {
        Check(!error.isEmpty());
        Check(image.Days == before.Days && image.Bypass == before.Bypass);
        return 0;
    }
    for (const DaySlots& d : image.Days) {
        for (std::uint8_t att : {d.Att1, d.Att2, d.Att3})
            Check(att <= MaxAttenuation);
        for (std::uint8_t start : {d.Start1, d.Start2, d.Start3})
            Check(start <= QuarterCount);
    }
    for (const BypassPeriod& p : image.Bypass)
        Check(p.Start.isValid() && p.End.isValid());
    ConfigImage again;
    ResetToDefaults(again, today, QString());
    Check(DecodeConfigFile(EncodeConfigFile(image), again, today));
    Check(again.Days == image.Days && again.Bypass == image.Bypass);
    return 0;
}
