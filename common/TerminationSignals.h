#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace lmt {

// SIGTERM and SIGINT as a Qt signal, delivered on the event loop, so that a
// program ends in order (closing its lines, saying goodbye) and not in the
// middle of a write. The handler only writes the signal's number into a
// non-blocking self-pipe; the event loop reads it back.
//
// The handlers are installed by the constructor and the previous ones put back
// by the destructor. A process has one instance at a time: a second one, made
// while the first lives, installs nothing and reports Installed() false.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool Installed() const { return notifier_ != nullptr; }

Q_SIGNALS:
    // Once per signal received (SIGTERM or SIGINT).
    void Requested(int signal);

private:
    void Drain();

    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace lmt
