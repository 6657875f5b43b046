#pragma once

#include <QString>
#include <QTime>

#include <deque>

namespace lmt::server {

// The text a monitor window shows for a raw line: the line itself in service
// mode, else its readable translation.
QString MonitorLineText(const QString& raw, bool serviceMode);

// The time stamp in front of a monitor window's line, "09:05:07.123" and two
// blanks; the stamp is the window's own, the line's text stays as produced.
QString MonitorStamp(const QTime& at);
inline constexpr int MonitorStampWidth = 14;

// Lines waiting for the next repaint of a monitor window. The window takes
// them in one batch a few times a second, so a busy link costs one append per
// batch instead of one per line. Only the newest maxLines are kept: older ones
// would scroll out of the window in the same batch anyway, and are translated
// only when taken.
class MonitorBuffer {
public:
    explicit MonitorBuffer(int maxLines) : maxLines_(maxLines > 0 ? maxLines : 1) {}

    // A line and when it came; an invalid time gives a line without a stamp.
    void Add(const QString& raw, bool serviceMode, const QTime& at = {});
    bool Empty() const { return pending_.empty(); }
    int Size() const { return int(pending_.size()); }
    // Lines dropped because the buffer was full, since the last Take.
    qint64 Dropped() const { return dropped_; }
    void Clear();

    // The waiting lines, stamped, translated and joined by line ends; the
    // buffer is empty afterwards.
    QString Take();

private:
    struct Entry {
        QString raw;
        bool serviceMode;
        QTime at;
    };
    std::deque<Entry> pending_;
    int maxLines_;
    qint64 dropped_ = 0;
};

} // namespace lmt::server
