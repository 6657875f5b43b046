#pragma once

#include <Language.h>

#include <QObject>
#include <QString>

namespace lmt {
class Prompts;
}

namespace lmt::config {

class CommandLink;

// The port window's test: ":RD30" to the port, and the first two characters
// back must be ":D". The rest of the date reply is not looked at; closing the
// port discards it.
class PortTest : public QObject {
    Q_OBJECT
public:
    PortTest(CommandLink& link, Prompts& prompts, const ProgramLanguage& language,
             QObject* parent = nullptr);

    // Tests `port`; Finished follows (also after an open failure).
    void Start(const QString& port);
    bool Running() const { return running_; }
    // The last test ended because its port could not be opened.
    bool LastOpenFailed() const { return openFailed_; }

    // One read of two characters: 500 ms + 50 ms per character.
    int ReadWindowMs = 600;

Q_SIGNALS:
    void Finished(bool found);

private:
    void Ask();
    void OnRead(const QByteArray& bytes);
    void End(bool found);

    CommandLink& link_;
    Prompts& prompts_;
    const ProgramLanguage& language_;
    bool running_ = false;
    bool openFailed_ = false;
};

} // namespace lmt::config
