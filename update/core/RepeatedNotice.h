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

} // namespace lmt::update
