#include "HeadlessConsole.h"

namespace lmt::server {

HeadlessConsole::HeadlessConsole(MonitorHub& monitors, int level, FILE* out, QObject* parent)
    : QObject(parent), monitors_(monitors), level_(level), out_(out) {
    monitors_.SetNetworkLevel(level);
    connect(&monitors_, &MonitorHub::LineAdded, this, &HeadlessConsole::OnLine);
}

void HeadlessConsole::OnLine(MonitorKind, int level, const QString& raw) {
    if (level > level_)
        return;
    const QByteArray text = (QString::number(level) + QLatin1Char(' ') + monitors_.Shown(raw)).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

} // namespace lmt::server
