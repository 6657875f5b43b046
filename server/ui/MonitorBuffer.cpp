#include "MonitorBuffer.h"

#include <core/LogText.h>

namespace lmt::server {

QString MonitorLineText(const QString& raw, bool serviceMode) {
    return serviceMode ? raw : ConvertLogText(raw);
}

void MonitorBuffer::Add(const QString& raw, bool serviceMode) {
    pending_.push_back({raw, serviceMode});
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
        out += MonitorLineText(e.raw, e.serviceMode);
    }
    Clear();
    return out;
}

} // namespace lmt::server
