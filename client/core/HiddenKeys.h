#pragma once

#include <CodeWordMatcher.h>

#include <QString>

namespace lmt::client {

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
    CodeWordMatcher service_;
    CodeWordMatcher reset_;
};

} // namespace lmt::client
