/*
 * Handle takes each good frame from the link and replies through the Answer signal, with frames
 * built by MakeMessage. Login is a challenge and answer: Login sends two random bytes, and
 * CheckLoginAnswer compares the reply with ItIsIResult of them. Until that succeeds, every command
 * but the two login ones is ignored. Reads and writes go to MemoryImage. Reset and ReInit reload
 * the settings into LimiterStatus, and Reset also acts on requests left in the settings block.
 */
#include "Lmt9Device.h"

#include "Commands.h"
#include "Login.h"
#include <lmt9/FactoryImage.h>
#include <lmt9/MemoryLayout.h>

#include <QLoggingCategory>

namespace lmt::sim {

Q_LOGGING_CATEGORY(lcLmt9, "lmt.sim.lmt9", QtInfoMsg)

namespace L = layout;

LimiterMessage MakeMessage(const uint8_t* payload, int length) {
    LimiterMessage m;
    m.Length = uint8_t(length);
    // The payload starts at Data[1] and is cut to the room left; payload[0] is the command byte.
    for (int i = 0; i < length && i < int(m.Data.size()) - 1; ++i)
        m.Data[size_t(i + 1)] = payload[i];
    CalculateCRC(m);
    return m;
}

Lmt9Device::Lmt9Device(MemoryImage& memory, LimiterStatus& status, uint32_t seed, QObject* parent)
    : DeviceModel(parent), memory_(memory), status_(status), rng_(seed ^ 0xA5A5A5A5u) {
    status_.TakeOverSettings(memory_);
    status_.SetMicLevel(DefaultRoomLevelDbA);
}

uint8_t Lmt9Device::NextChallengeByte() {
    return uint8_t(rng_.Next() >> 11);
}

void Lmt9Device::Send(std::initializer_list<uint8_t> payload) {
    emit Answer(MakeMessage(payload.begin(), int(payload.size())));
}

void Lmt9Device::Handle(const LimiterMessage& m) {
    const uint8_t command = m.Command();
    // The login commands are taken in any state, so a login can be started again at any time.
    if (command == Cmd::Login) {
        Login();
        return;
    }
    if (command == Cmd::Login3) {
        CheckLoginAnswer(m);
        return;
    }
    if (!loggedIn_) {
        qCDebug(lcLmt9) << "not logged in; ignoring command" << Qt::hex << command;
        return;
    }
    switch (command) {
    case Cmd::Alive:
        Send({Cmd::Alive});
        break;
    case Cmd::RequestFirmware:
        Send({Cmd::FirmwareInfo, firmware_.major, firmware_.minor, firmware_.build, firmware_.spc});
        break;
    case Cmd::RequestStatus: {
        const auto r = status_.Report(memory_);
        Send({Cmd::SystemStatus, r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
        break;
    }
    case Cmd::Read:
        Read(m);
        break;
    case Cmd::Write:
        Write(m);
        break;
    case Cmd::Reset:
        Reset();
        break;
    case Cmd::ReInit:
        status_.TakeOverSettings(memory_);
        emit Notice(QStringLiteral("REINIT"));
        break;
    default:
        // Display commands and anything unknown: acknowledged by the link, no answer.
        qCDebug(lcLmt9) << "ignoring command" << Qt::hex << command;
        break;
    }
}

void Lmt9Device::Login() {
    // Starting a login ends the current session until the answer is checked.
    loggedIn_ = false;
    challenge_[0] = NextChallengeByte();
    challenge_[1] = NextChallengeByte();
    challengeOpen_ = true;
    Send({Cmd::Login2, challenge_[0], challenge_[1]});
}

void Lmt9Device::CheckLoginAnswer(const LimiterMessage& m) {
    uint8_t r1 = 0, r2 = 0;
    ItIsIResult(challenge_[0], challenge_[1], r1, r2);
    // An answer counts once per challenge: whatever the result, challengeOpen_ closes and another
    // Login is needed for a new try. Data[2] and Data[3] are the two bytes after the command.
    const bool ok = challengeOpen_ && m.Length >= 3 && m.Data[2] == r1 && m.Data[3] == r2;
    challengeOpen_ = false;
    loggedIn_ = ok;
    emit Notice(ok ? QStringLiteral("LOGIN accepted") : QStringLiteral("LOGIN rejected"));
    if (ok)
        Send({Cmd::Alive});
}

void Lmt9Device::Read(const LimiterMessage& m) {
    // The request holds count, bank and a big-endian address after the command, so Length is 5.
    // The answer echoes these four and appends count bytes, hence count may be at most MaxPayload
    // − 5. A count of 16 gives an answer of Length 21.
    const int count = m.Data[2];
    const uint8_t bank = m.Data[3];
    const auto address = uint16_t(m.Data[4] << 8 | m.Data[5]);
    uint8_t data[MaxPayload];
    // A refused request is only logged; the device sends no answer.
    if (m.Length != 5 || count < 1 || count > MaxPayload - 5 ||
        !memory_.Read(bank, address, count, data)) {
        qCDebug(lcLmt9) << "read refused: count" << count << "bank" << bank << "address" << address;
        return;
    }
    uint8_t payload[MaxPayload] = {Cmd::ReadAnswer, uint8_t(count), bank, m.Data[4], m.Data[5]};
    for (int i = 0; i < count; ++i)
        payload[5 + i] = data[i];
    emit Answer(MakeMessage(payload, 5 + count));
}

void Lmt9Device::Write(const LimiterMessage& m) {
    const int count = m.Data[2];
    const uint8_t bank = m.Data[3];
    const auto address = uint16_t(m.Data[4] << 8 | m.Data[5]);
    // The data follows the address from Data[6], so Length must be 5 + count; three data bytes
    // give Length 8.
    if (count < 1 || m.Length != 5 + count || !memory_.Write(bank, address, &m.Data[6], count)) {
        qCDebug(lcLmt9) << "write refused: count" << count << "bank" << bank << "address"
                        << address;
        return;
    }
    // Settings take effect at the next re-init or reset; the clock, the
    // graduation date and the cover-mute latch (FF releases it) at once.
}

void Lmt9Device::SetCoverOpen(bool open) {
    status_.SetCoverOpen(open);
    // Opening the cover sets the latch; closing it leaves the latch as it is.
    if (open)
        memory_.SetInternal(L::CoverMuteLatch, LatchSet);
}

void Lmt9Device::Reset() {
    // Requests left in the settings block for the next reset.
    if (memory_.External(L::StatusByte) == L::ReinitRequest) {
        ClearLog(memory_);
        memory_.SetExternal(L::StatusByte, 0);
        emit Notice(QStringLiteral("EEPROM re-initialised"));
    }
    if (memory_.External(L::TestRequest) == L::TestEepromRequest) {
        ClearLog(memory_);
        memory_.SetExternal(L::TestRequest, 0);
        emit Notice(QStringLiteral("EEPROM tested"));
    }
    status_.TakeOverSettings(memory_);
    emit Notice(QStringLiteral("RESET"));
    emit ResetRequested();
}

void Lmt9Device::PowerUp() {
    loggedIn_ = false;
    challengeOpen_ = false;
    // Each power-up adds one to the 24-bit power-cycle count.
    memory_.PutInternal24(L::PowerCycles, memory_.Internal24(L::PowerCycles) + 1);
    status_.TakeOverSettings(memory_);
}

QString Lmt9Device::Describe() const {
    const auto l = status_.Compute();
    return QStringLiteral(
               "limiter %1 firmware %2.%3.%4 spc %5 mic %6 dBA attenuation %7 dB cover %8")
        .arg(loggedIn_ ? QStringLiteral("logged-in") : QStringLiteral("logged-out"))
        .arg(firmware_.major)
        .arg(firmware_.minor)
        .arg(firmware_.build)
        .arg(firmware_.spc)
        .arg(l.measured, 0, 'f', 1)
        .arg(l.attenuation, 0, 'f', 1)
        .arg(status_.CoverOpen() ? QStringLiteral("open") : QStringLiteral("closed"));
}

} // namespace lmt::sim
