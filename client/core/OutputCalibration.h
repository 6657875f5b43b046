#pragma once

#include <cstdint>

namespace lmt::client {

// The waits of the automatic installation, in ms, and its sample count. The
// defaults are the procedure's; tests shorten them.
struct InstallTimes {
    int sampleTickMs = 500;     // one sample per tick
    int reductionTickMs = 1000; // waiting for the limiter to stop attenuating
    int nearMs = 3000;          // after a small raise
    int adjustedMs = 4000;      // after lowering
    int farMs = 6000;           // after a large raise
    int samples = 30;           // per measurement
    int statusPollMs = 500;     // the main window's status poll meanwhile
    // Bounds of our own, so no wait lasts for ever.
    int reductionTimeoutMs = 60000; // the limiter keeps attenuating
    int statusTimeoutMs = 10000;    // no status report arrived
    int maxRounds = 40;             // measurements before giving up
};

// What one measurement of the output calibration decides: the change of the
// output level code, whether that was written (with a re-init), whether the
// calibration is finished, and how long to wait before the next measurement.
struct CalibrationStep {
    int change = 0;
    bool write = false;
    bool finished = false;
    int waitMs = 0;
};

// m: the microphone's average (whole dBA), threshold: the maximum entered,
// attenuation: the latest attenuation code (192 = none).
CalibrationStep CalibrateOutput(int m, int threshold, uint8_t attenuation,
                                const InstallTimes& times = {});

// The microphone correction step: with the limiter's reading m and the
// calibrated reading M, the correction code and the output level change.
struct MicrophoneStep {
    bool write = false;
    int correction = 192;
    int outputChange = 0;
};
MicrophoneStep CorrectMicrophone(int limiterReading, int calibratedReading);

// A level code kept to what a byte holds.
uint8_t ClampCode(int code);

// The level entry's ranges: the maximum allowed level (mode 0) and the
// calibrated reading (mode 1), whole dBA, both ends included.
struct LevelRange {
    int low;
    int high;
};
LevelRange AcceptedLevels(int mode);
bool LevelAccepted(int mode, int dbA);

} // namespace lmt::client
