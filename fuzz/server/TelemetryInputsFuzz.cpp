// What the telemetry takes from outside: the browser's Accept-Language
// header (the live page picks its language by it) and the limiter's memory
// answers (the limits in force come from them). The first byte chooses;
// whatever comes, the language is one of the four and a limit, when there is
// one, lies within the threshold's range minus at most the slots' greatest
// attenuation.
#include <core/telemetry/LivePage.h>

#include <LiveLimits.h>

#include <QByteArray>
#include <QDateTime>

#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        const auto language = lmt::server::live::PickLanguage(rest);
        Check(int(language) >= 0 && int(language) <= 3);
        return 0;
    }
    // Answers of up to 18 bytes each: the message's Length, then its bytes.
    lmt::LiveLimits limits;
    for (qsizetype at = 0; at < rest.size();) {
        lmt::LimiterMessage m;
        m.Length = uint8_t(rest[at++]);
        for (size_t i = 1; i < m.Data.size() && at < rest.size(); ++i)
            m.Data[i] = uint8_t(rest[at++]);
        limits.TakeAnswer(m);
    }
    for (int hour : {0, 7, 12, 23}) {
        const auto limit = limits.At(QDateTime(QDate(2025, 1, 1), QTime(hour, 30)));
        if (limit)
            Check(limit->dbA >= 70 - 30 && limit->dbA <= 120 && limit->slot >= 1 &&
                  limit->slot <= 3);
    }
    return 0;
}
