#pragma once

#include <core/DeviceInfo.h>
#include <core/LimiterStatus.h>
#include <core/MemoryRoutes.h>
#include <core/TimeSlots.h>

#include <Language.h>
#include <LiveLimits.h>

#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <optional>

namespace lmt {
class Clock;
}

namespace lmt::client {

class ClientCore;

// The limit in force and the limits it comes from are the limiter's own
// (lmt_limiter), shared with the server.
using lmt::LimitInForce;
using lmt::LiveLimits;
using lmt::SlotAt;

// What the live view shows.
struct LiveReading {
    enum class Source { Nothing, Limiter, Display };
    Source source = Source::Nothing;
    // Limiter: the last status report.
    int levelDbA = 0;         // microphone level now
    double attenuationDb = 0; // attenuation applied now, 0 or more
    std::optional<LimitInForce> limit;
    bool sanction = false;
    bool coverOpen = false;
    bool muted = false;
    const LanguageEntry* notice = nullptr; // a fault or state the status text reports, or none
    // Display unit: its last state report.
    const LanguageEntry* displayState = nullptr;
    bool displayMicrophone = false;
};

// A status report as the live view shows it.
LiveReading ReadingFromStatus(const LimiterStatus& status, bool muted,
                              const std::optional<LimitInForce>& limit);

// The live view's model: follows the status poll and keeps the limits it reads
// once when a limiter appears and again after "Activate changes"; it sends
// nothing else.
class LiveStatus : public QObject {
    Q_OBJECT
public:
    LiveStatus(ClientCore& core, const Clock& clock, QObject* parent = nullptr);

    const LiveReading& Reading() const { return reading_; }
    const LiveLimits& Limits() const { return limits_; }
    // Answers of the limits read still to come.
    int Outstanding() const { return outstanding_; }

    // The read of the threshold and the week's slots: 15 requests.
    static constexpr int LimitReads = LiveLimits::ReadCount;

Q_SIGNALS:
    void Changed(const lmt::client::LiveReading& reading);

private:
    void ReadLimits();
    void OnStatus(const LimiterStatus& status);
    void OnDisplay(const DisplayStatusRecord& record);
    void OnAnswer(const MemoryAnswer& answer);
    void Forget();

    ClientCore& core_;
    const Clock& clock_;
    LiveLimits limits_;
    LiveReading reading_;
    std::optional<LimiterStatus> lastStatus_;
    bool asked_ = false;
    int outstanding_ = 0;
};

} // namespace lmt::client
