#pragma once

#include <common/XorShift32.h>

#include <cstdint>

namespace lmt::sim {

// What the limiter's microphone hears in the venue: the mixer's level at the
// limiter's input, the limiter's output level, and the gain of the amplifiers
// and the room from the limiter's output to the microphone, plus a little
// noise. The installation procedure raises the output level until the
// microphone hears the allowed maximum; this model makes that converge.
class AcousticModel {
public:
    // Mixer input level in dB (0 = nominal).
    void SetInputLevel(double db) { input_ = db; }
    double InputLevel() const { return input_; }
    // dBA at the microphone for a nominal input at 0 dB output.
    void SetRoomGain(double db) { roomGain_ = db; }
    double RoomGain() const { return roomGain_; }
    // Peak of the uniform noise added to each reading, in dB (0 = none).
    void SetNoise(double db) { noise_ = db; }
    double Noise() const { return noise_; }

    // dBA at the microphone for an output level and microphone correction in
    // dB, without noise.
    double Heard(double outputDb, double correctionDb) const {
        return roomGain_ + input_ + outputDb - correctionDb;
    }
    // The gain that makes the microphone hear dbA now.
    void HearNow(double dbA, double outputDb, double correctionDb) {
        roomGain_ = dbA - input_ - outputDb + correctionDb;
    }
    // One draw of the noise, -noise to +noise.
    double NextNoise() {
        if (noise_ <= 0)
            return 0;
        return noise_ * (2.0 * (rng_.Next() % 10001) / 10000.0 - 1.0);
    }

    // The left and right input level codes of the status report; the right
    // channel runs 1 dB below the left, as a real stereo feed rarely matches.
    uint8_t LeftCode() const { return Code(input_); }
    uint8_t RightCode() const { return Code(input_ - 1.0); }

private:
    static uint8_t Code(double db);

    double input_ = -3.0;
    double roomGain_ = 88.0;
    double noise_ = 0.0;
    XorShift32 rng_{0x5EED1234u};
};

} // namespace lmt::sim
