#include "RepeatedNotice.h"

namespace lmt::update {

QStringList RepeatedNotice(const QString& text, qsizetype times, int language) {
    QStringList boxes;
    const qsizetype plain = times <= MaxRepeatedNotices ? times : MaxRepeatedNotices - 1;
    for (qsizetype i = 0; i < plain; ++i)
        boxes << text;
    if (times > plain)
        boxes << text + u'\r' + SetLanguage(MoreOfTheSame, language).arg(times - plain);
    return boxes;
}

} // namespace lmt::update
