#pragma once

#include <QString>

namespace lmt::client {

// One hidden key sequence typed into the main window. Matching is exact; a
// key that does not match restarts the count and is tried again as the first
// character; a key only advances while `allowed` holds.
class KeySequence {
public:
    explicit KeySequence(QString code) : code_(std::move(code)) {}
    // True when this key completed the sequence.
    bool Feed(QChar key, bool allowed);
    int Position() const { return position_; }

private:
    QString code_;
    int position_ = 0;
};

// The two sequences of the main window: the service code (12 letters,
// advancing while a limiter or display answers) and the reset code (13
// characters, advancing while a limiter answers).
class HiddenKeys {
public:
    enum class Result { None, ServiceDialog, DisplayServiceFlag, ShowResetMenu };

    HiddenKeys(const QString& serviceCode, const QString& resetCode)
        : service_(serviceCode), reset_(resetCode) {}

    Result Feed(QChar key, bool limiterPresent, bool displayPresent);

private:
    KeySequence service_;
    KeySequence reset_;
};

} // namespace lmt::client
