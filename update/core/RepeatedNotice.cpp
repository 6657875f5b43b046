/*
 * Caps how many message boxes one reply can raise, turning the overflow into a count on the last
 * box.
 */
#include "RepeatedNotice.h"

namespace lmt::update {

QStringList RepeatedNotice(const QString& text, qsizetype times, int language) {
    QStringList boxes;
    // Above the cap there are two plain boxes and a third saying how many remain: times 5 gives
    // two boxes, then one with "(3 more times)". Zero or less gives none.
    const qsizetype plain = times <= MaxRepeatedNotices ? times : MaxRepeatedNotices - 1;
    for (qsizetype i = 0; i < plain; ++i)
        boxes << text;
    if (times > plain)
        boxes << text + u'\r' + SetLanguage(MoreOfTheSame, language).arg(times - plain);
    return boxes;
}

QStringList CappedNotices(const QStringList& texts, int language) {
    if (texts.size() <= MaxRepeatedNotices)
        return texts;
    QStringList boxes = texts.mid(0, MaxRepeatedNotices - 1);
    // For 5 texts: the first two, then the third with "(and 2 more)".
    boxes << LastOfMany(texts[MaxRepeatedNotices - 1], texts.size() - MaxRepeatedNotices, language);
    return boxes;
}

QString LastOfMany(const QString& text, qsizetype more, int language) {
    return text + u'\r' + SetLanguage(AndMore, language).arg(more);
}

} // namespace lmt::update
