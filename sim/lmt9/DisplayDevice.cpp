/*
 * Simulates the display unit's side of the serial link: Handle answers each accepted message by
 * emitting Answer or Notice, and its reads and writes go through Range against a 256-byte memory
 * seeded from FactoryDisplayMemory. PowerUp clears the LED test and adds one to the power-cycle
 * counter in that memory. The microphone level set from outside appears only in the status reply
 * and in Describe.
 */
#include "DisplayDevice.h"

#include "Commands.h"
#include <lmt9/FactoryImage.h>
#include <lmt9/MemoryLayout.h>

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace lmt::sim {

Q_LOGGING_CATEGORY(lcDisplay, "lmt.sim.display", QtInfoMsg)

namespace D = layout::display;

DisplayDevice::DisplayDevice(QObject* parent)
    : DeviceModel(parent), memory_(FactoryDisplayMemory()) {}

// Takes the count from Data[2] and the address from Data[5]. For example, count 4 at address 252
// ends at 256 and passes, while the same count at 253 is refused. The count limit keeps a read
// answer within MaxPayload bytes.
bool DisplayDevice::Range(const LimiterMessage& m, int& count, int& address) const {
    count = m.Data[2];
    address = m.Data[5];
    // Only bank 00 with address high byte 00 exists in the display.
    return count >= 1 && count <= MaxPayload - 5 && m.Data[3] == 0 && m.Data[4] == 0 &&
           address + count <= D::Size;
}

void DisplayDevice::Handle(const LimiterMessage& m) {
    int count = 0, address = 0;
    switch (m.Command()) {
    case Cmd::DisplayReadFirmware: {
        const uint8_t p[] = {Cmd::DisplayFirmwareInfo, firmware_.major, firmware_.minor,
                             firmware_.build, firmware_.spc};
        emit Answer(MakeMessage(p, 5));
        break;
    }
    case Cmd::DisplayGetStatus: {
        // Sent as dBA - 50 and clamped: 85 dBA gives 35, and anything below 50 dBA gives 0.
        const int mic = std::clamp(int(std::lround(micDbA_)) - 50, 0, 255);
        const uint8_t p[] = {Cmd::DisplayStatus,       uint8_t(ledTest_ ? 3 : 0), 1, uint8_t(mic),
                             memory_[D::MicThreshold], memory_[D::Dimming],       0};
        emit Answer(MakeMessage(p, 7));
        break;
    }
    case Cmd::DisplayLedTest:
        // Only a data byte of exactly 1 turns the test on; a missing byte or any other value turns
        // it off.
        ledTest_ = m.Length >= 2 && m.Data[2] == 1;
        emit Notice(ledTest_ ? QStringLiteral("LED test on") : QStringLiteral("LED test off"));
        break;
    case Cmd::DisplayRead: {
        if (m.Length != 5 || !Range(m, count, address)) {
            qCDebug(lcDisplay) << "read refused";
            break;
        }
        uint8_t p[MaxPayload] = {Cmd::DisplayReadAnswer, uint8_t(count), 0, 0, uint8_t(address)};
        for (int i = 0; i < count; ++i)
            p[5 + i] = memory_[size_t(address + i)];
        emit Answer(MakeMessage(p, 5 + count));
        break;
    }
    case Cmd::DisplayWrite:
        if (!Range(m, count, address) || m.Length != 5 + count) {
            qCDebug(lcDisplay) << "write refused";
            break;
        }
        // The bytes to store start at Data[6]; the length check above ensures that all count of
        // them are present.
        for (int i = 0; i < count; ++i)
            memory_[size_t(address + i)] = m.Data[size_t(6 + i)];
        break;
    case Cmd::DisplayActivate:
        emit Notice(QStringLiteral("DISPLAY settings activated"));
        break;
    default:
        qCDebug(lcDisplay) << "ignoring command" << Qt::hex << m.Command();
        break;
    }
}

void DisplayDevice::PowerUp() {
    ledTest_ = false;
    const int at = D::PowerCycles;
    // Power cycles are a 24-bit big-endian counter. At FFFFFF the increment carries out of the
    // three bytes, so the counter reads 000000.
    uint32_t cycles =
        uint32_t(memory_[at]) << 16 | uint32_t(memory_[at + 1]) << 8 | memory_[at + 2];
    ++cycles;
    memory_[at] = uint8_t(cycles >> 16);
    memory_[at + 1] = uint8_t(cycles >> 8);
    memory_[at + 2] = uint8_t(cycles);
}

QString DisplayDevice::Describe() const {
    return QStringLiteral("display firmware %1.%2.%3 spc %4 mic %5 dBA led-test %6")
        .arg(firmware_.major)
        .arg(firmware_.minor)
        .arg(firmware_.build)
        .arg(firmware_.spc)
        .arg(micDbA_, 0, 'f', 1)
        .arg(ledTest_ ? QStringLiteral("on") : QStringLiteral("off"));
}

} // namespace lmt::sim
