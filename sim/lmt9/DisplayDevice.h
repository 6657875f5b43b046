#pragma once

#include <lmt9/DeviceModel.h>
#include <lmt9/DeviceValues.h>

#include <cstdint>
#include <vector>

namespace lmt::sim {

// The limiter's display unit on the serial line: firmware (92/93) and status
// (94/95) reports, the LED test (96), reads and writes of its own 256-byte
// memory (9B/9C, 9A) and the take-over of written settings (91).
class DisplayDevice : public DeviceModel {
    Q_OBJECT
public:
    explicit DisplayDevice(QObject* parent = nullptr);

    void SetFirmware(const FirmwareVersion& version) { firmware_ = version; }
    void Handle(const LimiterMessage& message) override;
    void PowerUp() override;
    QString Describe() const override;
    void SetMicLevel(double dbA) override { micDbA_ = dbA; }

    const std::vector<uint8_t>& Memory() const { return memory_; }
    bool LedTest() const { return ledTest_; }

private:
    bool Range(const LimiterMessage& m, int& count, int& address) const;

    std::vector<uint8_t> memory_;
    FirmwareVersion firmware_ = DefaultDisplayFirmware;
    double micDbA_ = DefaultRoomLevelDbA;
    bool ledTest_ = false;
};

} // namespace lmt::sim
