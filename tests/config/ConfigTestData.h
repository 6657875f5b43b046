#pragma once

// The dates and the default image the lmtconfig tests share.

#include <core/ConfigImage.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace lmt::config::testdata {

inline const QDate Today(2025, 6, 10);

// The clock of the tests that run a transfer against a device line: a Sunday.
inline const QDateTime SundayMorning(QDate(2025, 6, 15), QTime(9, 5, 7));

inline ConfigImage Defaults() {
    ConfigImage image;
    ResetToDefaults(image, Today, QStringLiteral("LUMOR Default settings"));
    return image;
}

} // namespace lmt::config::testdata
