#pragma once

#include <QTime>

namespace lmt::update {

// The server's daily check moment: an hour and a minute drawn at start-up.
// When the clock shows it, the check runs and the moment moves one minute
// earlier (00:00 goes to 23:59), so it wanders through the day.
class CheckMoment {
public:
    CheckMoment(int hour = 0, int minute = 0) : hour_(hour % 24), minute_(minute % 60) {}
    // Drawn at random.
    static CheckMoment Draw();

    // True (and the moment moved) when now's hour and minute are the moment.
    bool Due(const QTime& now);
    int Hour() const { return hour_; }
    int Minute() const { return minute_; }

private:
    int hour_;
    int minute_;
};

} // namespace lmt::update
