#pragma once

#include <core/ConfigImage.h>
#include <core/DeviceTable.h>

#include <QByteArray>

#include <functional>
#include <optional>

// Reads one limiter reply character by character, the way the limiter's
// replies are defined: each read either gives a character or nothing (its
// read window passed). Decoded fields go to their destinations as they
// arrive, before the checksum is known.
namespace lmt::config {

enum class ReplyKind : char {
    Ack = 'O',            // ":OK2C"
    Identification = 'I', // 69 characters
    Table = 'T',          // 370 characters
    Date = 'D',           // 17 characters
};

// Where decoded fields go, and who hears about progress.
struct ReplyTargets {
    DeviceInfo* Device = nullptr;
    DeviceTable* Table = nullptr;
    DeviceClock* Clock = nullptr;
    std::function<void()> Advance; // one step of the progress indicator
    std::function<void()> Blink;   // a field arrived (the RX indicator)
    DeviceIdentity* Identity = nullptr;
};

class ReplyParser {
public:
    enum class Outcome {
        Reading,       // inside a frame or looking for one; wants the next read
        BetweenFrames, // a frame ended or was abandoned, or nothing started: the
                       // caller may give up here when its time-out has passed
        Accepted,      // a complete reply of the expected kind with a good checksum
    };

    // Only a reply of `expected` counts; other letters are skipped like noise.
    ReplyParser(ReplyKind expected, ReplyTargets targets);

    // One read: a character, or nothing when none arrived in its window.
    Outcome Step(std::optional<char> c);

private:
    enum class State {
        Colon,
        Letter,
        Ack,
        IdText,
        IdSkip,
        IdStatus,
        IdName,
        IdDate,
        Fields,
        Checksum,
    };

    Outcome Abandon();
    void AdvanceAndBlink();
    void StoreDateField(int field, std::uint8_t value);
    void StoreIdDateField(int field, std::uint8_t value);

    ReplyKind expected_;
    ReplyTargets t_;
    State state_ = State::Colon;
    unsigned sum_ = 0;
    int count_ = 0;      // characters or fields done in the current state
    int fieldLimit_ = 0; // fields of a date or table reply
    std::optional<char> firstHalf_;
    QByteArray text_;
};

} // namespace lmt::config
