#pragma once

// Reply frames for the tests, built by the simulator's own (separate) encoder
// or by hand, so the tool's decoder is checked against an independent side.
#include <lmt67/Lmt67Device.h>

#include <QByteArray>

namespace lmt::test67 {

using lmt::sim::Lmt67Device;

inline QByteArray Framed(const QByteArray& body) {
    const std::uint8_t cs = Lmt67Device::Checksum(body);
    return body + QByteArray::number(cs, 16).rightJustified(2, '0').toUpper();
}

inline QByteArray BadFramed(const QByteArray& body) {
    const std::uint8_t cs = std::uint8_t(Lmt67Device::Checksum(body) + 1);
    return body + QByteArray::number(cs, 16).rightJustified(2, '0').toUpper();
}

// ":I" + text + 4 + 3 + status + 32 name + YYMMDD.
inline QByteArray IdentBody(const QByteArray& text = "LUMOR LMT6RX/7RX  V", char status = '0',
                            const QByteArray& name = "Jan Jansen",
                            const QByteArray& date = "050705") {
    return ":I" + text + "2.31" + "7RX" + status + name.leftJustified(32, ' ', true) + date;
}

} // namespace lmt::test67
