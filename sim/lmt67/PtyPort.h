#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

// The device end of a pseudo-terminal: the tool opens the other end as its
// serial port. Output is paced like a real line (ten bits a character), so a
// reply takes as long as it would on the wire; input is taken as it comes.
class PtyPort : public QObject {
    Q_OBJECT
public:
    explicit PtyPort(QObject* parent = nullptr);
    ~PtyPort() override;

    // Creates the pseudo-terminal; false with a reason on failure.
    bool Open(QString* error);
    QString SlavePath() const { return slavePath_; }

    // 0: unpaced.
    void SetBaud(int baud) { baud_ = baud; }
    // Queues bytes for the line.
    void Send(const QByteArray& bytes);

Q_SIGNALS:
    void Received(const QByteArray& bytes);

private:
    void OnReadable();
    void SendDue();
    void WriteNow(const QByteArray& bytes);

    int master_ = -1;
    int slave_ = -1; // held open so the line stays up while no program has it open
    QString slavePath_;
    QSocketNotifier* notifier_ = nullptr;
    int baud_ = 300;
    QByteArray queue_;
    qint64 burstSent_ = 0;
    QElapsedTimer burst_;
    QTimer timer_;
};
