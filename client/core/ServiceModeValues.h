#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace lmt::client {

// The test output offsets of the service page: what the installer picks and
// the output level code written for it.
struct TestOffset {
    const char* text;
    uint8_t code;
};
inline constexpr std::array<TestOffset, 8> TestOffsets{{{"+6 dB", 204},
                                                        {"+3 dB", 198},
                                                        {"0 dB", 192},
                                                        {"-3 dB", 186},
                                                        {"-6 dB", 180},
                                                        {"-9 dB", 174},
                                                        {"-12 dB", 168},
                                                        {"-18 dB", 156}}};

// The serial number typed on the service page: a whole number from 0 to
// 16777215 (24 bits), blanks around it allowed; nothing for anything else.
std::optional<uint32_t> ParseSerialNumber(const QString& text);

} // namespace lmt::client
