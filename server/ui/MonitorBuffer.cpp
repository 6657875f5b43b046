/*
 * Keeps the monitor lines that arrive between repaints and joins them into one text when taken.
 * Add only stores each raw line, its mode and its time, dropping and counting the oldest beyond
 * maxLines_. Take stamps and translates each line, then clears both the lines and the drop count.
 */
#include "MonitorBuffer.h"

#include <core/LogText.h>

namespace lmt::server {

QString MonitorLineText(const QString& raw, bool serviceMode) {
    return serviceMode ? raw : ConvertLogText(raw);
}

QString MonitorStamp(const QTime& at) {
    // Twelve characters of time and two blanks make the 14 of MonitorStampWidth.
    return at.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  ");
}

void MonitorBuffer::Add(const QString& raw, bool serviceMode, const QTime& at) {
    pending_.push_back({raw, serviceMode, at});
    // Example: with maxLines_ 3 and three lines waiting, a fourth Add drops the oldest and raises
    // dropped_ to 1.
    while (int(pending_.size()) > maxLines_) {
        pending_.pop_front();
        ++dropped_;
    }
}

void MonitorBuffer::Clear() {
    pending_.clear();
    dropped_ = 0;
}

QString MonitorBuffer::Take() {
    QString out;
    bool first = true;
    for (const Entry& e : pending_) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        // A line added with a default, invalid QTime carries no stamp.
        if (e.at.isValid())
            out += MonitorStamp(e.at);
        out += MonitorLineText(e.raw, e.serviceMode);
    }
    Clear();
    return out;
}

} // namespace lmt::server
