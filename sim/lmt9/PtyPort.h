#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

namespace lmt::sim {

// The simulator's end of a pseudo-terminal. Programs open the other end (the
// slave, e.g. /dev/pts/7) as if it were a serial port. The simulator keeps the
// slave open itself, so that the line stays up while no program has it open.
class PtyPort : public QObject {
    Q_OBJECT
public:
    explicit PtyPort(QObject* parent = nullptr);
    ~PtyPort() override;

    bool Open(QString* error);
    QString SlavePath() const { return slavePath_; }
    // Makes `path` a symbolic link to the slave (replacing an older link there,
    // never a file). Removed again when the port closes.
    bool MakeLink(const QString& path, QString* error);
    void Close();

    // Writes at once; bytes that do not fit because nobody reads the line are
    // lost, as on a cable with nothing at its end.
    void Write(const QByteArray& bytes);

signals:
    void Received(const QByteArray& bytes);

private:
    void ReadAvailable();

    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString linkPath_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace lmt::sim
