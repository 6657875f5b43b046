#pragma once

#include <core/TransferSpeed.h>

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lmt::update {

// "TDownloadWindow": what a download is doing, how far it is and how fast it
// goes. No close button: it goes when the download ends; Cancel gives the
// download up (the owner ends it, and the window with it).
class DownloadWindow : public QWidget {
    Q_OBJECT
public:
    // The client's window has the status, the bar and the speed; the
    // server's puts its status and a "Progress" label in bold above the bar,
    // and its own caption. Both count the speed the same way.
    enum class Kind { Client, Server };
    explicit DownloadWindow(Kind kind, QWidget* parent = nullptr);

    void SetStatus(const QString& text);
    QString Status() const;
    // The server answered: the speed starts counting from zero.
    void Connected();
    void SetProgress(qint64 received, qint64 total);
    // The download is over: the speed stops and its samples go.
    void Finished();
    QString SpeedText() const;
    QTimer& SpeedTimer() { return xferSpeed_; }
    void SetCancelText(const QString& text);

Q_SIGNALS:
    void CancelClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void XferSpeedTimer();

    QLabel* status_;
    QProgressBar* progress_;
    QLabel* speed_;
    QPushButton* cancel_;
    QTimer xferSpeed_;
    TransferSpeed samples_;
    qint64 received_ = 0;
};

} // namespace lmt::update
