#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

namespace lmt::sim {

// Lines typed on standard input, as they come (no blocking read). Lines longer
// than MaxLine are dropped whole. At end of input the watch stops.
class StdinLines : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLine = 1024;

    explicit StdinLines(QObject* parent = nullptr);
    void Start();

signals:
    void Line(const QString& line);

private:
    void ReadAvailable();

    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray partial_;
    bool overlong_ = false;
};

} // namespace lmt::sim
