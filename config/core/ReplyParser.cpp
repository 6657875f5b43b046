/*
 * Reads one expected reply kind one character at a time as a state machine: Step takes a
 * character, or nothing when one did not arrive, and answers Reading, Accepted or BetweenFrames.
 * After ':' and the expected letter, each kind runs its own states: the ack's literal tail; the
 * identification's text, firmware and type, status, name and date; or a run of decimal pairs for
 * date and table replies. sum_ collects the characters and the hexadecimal checksum, and a frame
 * is accepted when it comes to 0 mod 256. Values go into the targets as they arrive, so a rejected
 * frame can leave them partly written.
 */
#include <core/ReplyParser.h>

#include <core/Protocol.h>

namespace lmt::config {

namespace {
// Identification layout: 2 + 19 + 7 + 1 + 32 + 3 x 2 + 2 = 69 characters,
// IdentificationReplyLength.
constexpr int IdTextLength = 19;
constexpr int IdFirmwareLength = 4; // the version after the "V"
constexpr int IdSkipLength = 7;     // firmware and type: kept for show, not checked
constexpr int IdNameLength = 32;
constexpr int IdDateFields = 3;
constexpr char AckTail[] = "K2C";
} // namespace

ReplyParser::ReplyParser(ReplyKind expected, ReplyTargets targets)
    : expected_(expected), t_(std::move(targets)) {}

// Any failure goes back to waiting for ':' and forgets a half-read pair.
ReplyParser::Outcome ReplyParser::Abandon() {
    state_ = State::Colon;
    firstHalf_.reset();
    return Outcome::BetweenFrames;
}

void ReplyParser::AdvanceAndBlink() {
    if (t_.Advance)
        t_.Advance();
    if (t_.Blink)
        t_.Blink();
}

void ReplyParser::StoreIdDateField(int field, std::uint8_t value) {
    if (!t_.Device)
        return;
    switch (field) {
    case 0:
        // Two-digit year: 94 and above is 19xx, 93 and below is 20xx (93 gives 2093).
        t_.Device->Year = value > 93 ? 1900 + value : 2000 + value;
        break;
    case 1:
        t_.Device->Month = value;
        break;
    default:
        t_.Device->Day = value;
        break;
    }
}

void ReplyParser::StoreDateField(int field, std::uint8_t value) {
    if (!t_.Clock)
        return;
    DeviceClock& k = *t_.Clock;
    switch (field) {
    case 0:
        k.Weekday = value;
        break;
    case 1:
        k.Year = 2000 + value;
        break;
    case 2:
        k.Month = value;
        break;
    case 3:
        k.Day = value;
        break;
    case 4:
        k.Hour = value;
        break;
    case 5:
        k.Minute = value;
        break;
    default:
        k.Second = value;
        break;
    }
}

ReplyParser::Outcome ReplyParser::Step(std::optional<char> c) {
    switch (state_) {
    case State::Colon:
        if (!c || *c != ':')
            return Outcome::BetweenFrames;
        if (t_.Blink)
            t_.Blink();
        state_ = State::Letter;
        return Outcome::Reading;

    case State::Letter:
        if (!c || *c != char(expected_))
            return Abandon();
        count_ = 0;
        firstHalf_.reset();
        switch (expected_) {
        case ReplyKind::Ack:
            state_ = State::Ack;
            break;
        case ReplyKind::Identification:
            // The sum starts with the two characters already read.
            sum_ = 0x83; // ':' + 'I'
            text_.clear();
            state_ = State::IdText;
            break;
        case ReplyKind::Date:
            sum_ = 0x7E; // ':' + 'D'
            // Date: a weekday digit plus six pairs, 2 + 1 + 12 + 2 = 17 characters; the table's
            // 183 pairs give 2 + 366 + 2 = 370.
            fieldLimit_ = 7;
            state_ = State::Fields;
            break;
        case ReplyKind::Table:
            sum_ = 0x8E; // ':' + 'T'
            fieldLimit_ = DeviceTableSize;
            state_ = State::Fields;
            break;
        }
        return Outcome::Reading;

    case State::Ack:
        // Matched literally; its checksum is not computed.
        if (!c || *c != AckTail[count_])
            return Abandon();
        if (++count_ < 3)
            return Outcome::Reading;
        if (t_.Blink)
            t_.Blink();
        state_ = State::Colon;
        return Outcome::Accepted;

    case State::IdText:
        // A character that does not arrive is skipped; the count still runs down.
        if (c) {
            AdvanceAndBlink();
            text_ += *c;
            sum_ += std::uint8_t(*c);
        }
        if (++count_ < IdTextLength)
            return Outcome::Reading;
        // A lost character makes the text shorter, so it fails this comparison and the frame is
        // abandoned.
        if (text_ != IdentificationText)
            return Abandon();
        count_ = 0;
        // Cleared only once the text matched, so a foreign frame leaves the previous identity
        // alone.
        if (t_.Identity)
            *t_.Identity = {};
        state_ = State::IdSkip;
        return Outcome::Reading;

    case State::IdSkip:
        if (c) {
            AdvanceAndBlink();
            sum_ += std::uint8_t(*c);
            // The first four characters go to the firmware, the other three to the type.
            if (t_.Identity)
                (count_ < IdFirmwareLength ? t_.Identity->Firmware : t_.Identity->Model) +=
                    QLatin1Char(*c);
        }
        if (++count_ == IdSkipLength)
            state_ = State::IdStatus;
        return Outcome::Reading;

    case State::IdStatus:
        if (c) {
            AdvanceAndBlink();
            sum_ += std::uint8_t(*c);
            // The digit minus '0'; a lost status character leaves the previous Status.
            if (t_.Device)
                t_.Device->Status = std::uint8_t(*c - '0');
        }
        // The name is cleared even when the status character was lost.
        if (t_.Device)
            t_.Device->LastUpdatedBy.clear();
        count_ = 0;
        state_ = State::IdName;
        return Outcome::Reading;

    case State::IdName:
        if (!c) { // the text ends early when a character does not arrive
            count_ = 0;
            state_ = State::IdDate;
            return Outcome::Reading;
        }
        AdvanceAndBlink();
        sum_ += std::uint8_t(*c);
        if (t_.Device)
            t_.Device->LastUpdatedBy += QLatin1Char(*c);
        if (++count_ == IdNameLength) {
            count_ = 0;
            state_ = State::IdDate;
        }
        return Outcome::Reading;

    case State::IdDate:
        // A lost date character ends the frame.
        if (!c)
            return Abandon();
        if (!firstHalf_) {
            firstHalf_ = c;
            return Outcome::Reading;
        }
        AdvanceAndBlink();
        StoreIdDateField(count_, DecodeDecimalPair(*firstHalf_, *c));
        // The checksum counts both characters as sent, not the decoded value.
        sum_ += std::uint8_t(*firstHalf_) + std::uint8_t(*c);
        firstHalf_.reset();
        if (++count_ == IdDateFields)
            state_ = State::Checksum;
        return Outcome::Reading;

    case State::Fields: {
        const bool date = expected_ == ReplyKind::Date;
        if (!firstHalf_) {
            if (!c) { // no first character: the fields end here, the checksum follows
                state_ = State::Checksum;
                return Outcome::Reading;
            }
            if (date && count_ == 0) { // the weekday is a single digit
                AdvanceAndBlink();
                StoreDateField(0, DecodeDecimalPair('0', *c));
                sum_ += std::uint8_t(*c);
                ++count_;
                return Outcome::Reading;
            }
            firstHalf_ = c;
            return Outcome::Reading;
        }
        if (!c) { // no second character: read a first one again, same field
            firstHalf_.reset();
            return Outcome::Reading;
        }
        const std::uint8_t value = DecodeDecimalPair(*firstHalf_, *c);
        AdvanceAndBlink();
        if (date)
            StoreDateField(count_, value);
        else if (t_.Table)
            (*t_.Table)[size_t(count_)] = value;
        sum_ += std::uint8_t(*firstHalf_) + std::uint8_t(*c);
        firstHalf_.reset();
        // Date replies end after 7 fields, tables after 183; a lost first character ends the
        // fields earlier.
        if (++count_ == fieldLimit_)
            state_ = State::Checksum;
        return Outcome::Reading;
    }

    case State::Checksum:
        if (!c)
            return Abandon();
        if (!firstHalf_) {
            firstHalf_ = c;
            return Outcome::Reading;
        }
        if (expected_ == ReplyKind::Identification && t_.Advance)
            t_.Advance();
        sum_ += DecodeHexPair(*firstHalf_, *c);
        firstHalf_.reset();
        state_ = State::Colon;
        // The checksum adds its value as one byte: the frame's characters plus it must be 0 mod
        // 256.
        return sum_ % 256 == 0 ? Outcome::Accepted : Outcome::BetweenFrames;
    }
    return Abandon();
}

} // namespace lmt::config
