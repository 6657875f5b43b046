/*
 * Declares the limiter model fed by Handle. It keeps the MemoryImage and LimiterStatus by
 * reference, so both must outlive it. rng_ supplies the login challenge bytes, challengeOpen_
 * marks a challenge not yet answered, and loggedIn_ gates all commands other than login. firmware_
 * is what a firmware request reports; it holds DefaultLimiterFirmware until SetFirmware changes
 * it.
 */
#pragma once

#include <common/XorShift32.h>
#include <lmt9/DeviceModel.h>
#include <lmt9/DeviceValues.h>
#include <lmt9/LimiterStatus.h>
#include <lmt9/MemoryImage.h>

namespace lmt::sim {

// The LMT9 limiter's command handling: login, alive, firmware and status
// reports, memory reads and writes, reset and re-init.
class Lmt9Device : public DeviceModel {
    Q_OBJECT
public:
    Lmt9Device(MemoryImage& memory, LimiterStatus& status, uint32_t seed,
               QObject* parent = nullptr);

    void SetFirmware(const FirmwareVersion& version) { firmware_ = version; }
    const FirmwareVersion& Firmware() const { return firmware_; }

    void Handle(const LimiterMessage& message) override;
    void PowerUp() override;
    QString Describe() const override;
    void SetMicLevel(double dbA) override { status_.SetMicLevel(dbA); }

    bool LoggedIn() const { return loggedIn_; }
    void SetCoverOpen(bool open);

private:
    void Login();
    void CheckLoginAnswer(const LimiterMessage& message);
    void Read(const LimiterMessage& message);
    void Write(const LimiterMessage& message);
    void Reset();
    void Send(std::initializer_list<uint8_t> payload);
    uint8_t NextChallengeByte();

    MemoryImage& memory_;
    LimiterStatus& status_;
    FirmwareVersion firmware_ = DefaultLimiterFirmware;
    XorShift32 rng_;
    bool loggedIn_ = false;
    bool challengeOpen_ = false;
    // Holds the last challenge sent; CheckLoginAnswer derives the expected reply from it.
    uint8_t challenge_[2] = {0, 0};
};

} // namespace lmt::sim
