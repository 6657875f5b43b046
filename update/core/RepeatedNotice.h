#pragma once

#include <Language.h>

#include <QStringList>

namespace lmt::update {

// A check tells "nothing new" once for each reply line that is not the
// marker; a reply of thousands of lines must not become thousands of boxes.
// The same notice shows at most MaxRepeatedNotices times, the last of them
// saying how many more lines said the same.
inline constexpr qsizetype MaxRepeatedNotices = 3;
inline constexpr LanguageEntry MoreOfTheSame{"(%1 more times)", "(nog %1 keer)",
                                             "(%1 fois de plus)", "(%1 weitere Male)"};

// The texts of the boxes for a notice due `times` times.
QStringList RepeatedNotice(const QString& text, qsizetype times, int language = English);

// Notices of one reply that may each differ (an address or a number per
// line): the first MaxRepeatedNotices - 1 as they are, then one that also
// says how many more there were.
inline constexpr LanguageEntry AndMore{"(and %1 more)", "(en nog %1)", "(et %1 de plus)",
                                       "(und %1 weitere)"};
QStringList CappedNotices(const QStringList& texts, int language = English);
// The last of a run of notices cut short after MaxRepeatedNotices - 1.
QString LastOfMany(const QString& text, qsizetype more, int language = English);

} // namespace lmt::update
