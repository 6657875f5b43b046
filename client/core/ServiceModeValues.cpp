#include <core/ServiceModeValues.h>

namespace lmt::client {

// Reads a serial number of one to eight decimal digits, refusing anything above 24 bits.
std::optional<uint32_t> ParseSerialNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 8)
        return std::nullopt;
    // The digit check also refuses signs and blanks inside, which toUInt alone would allow; eight
    // digits cannot overflow 32 bits.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const uint32_t v = t.toUInt();
    if (v > 0xFFFFFF)
        return std::nullopt;
    return v;
}

} // namespace lmt::client
