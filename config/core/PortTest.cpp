/*
 * Tests a port for a limiter. Start opens the port, Ask sends the date command and asks for two
 * raw characters, and OnRead reports the result, retries or ends. End closes the port and emits
 * Finished; running_ blocks overlapping tests and ignores late reads.
 */
#include <core/PortTest.h>

#include <core/CommandLink.h>
#include <core/PortAccess.h>
#include <core/Protocol.h>
#include <core/Texts.h>

#include <Prompts.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPortTest, "lmt.config.porttest", QtWarningMsg)

namespace lmt::config {

PortTest::PortTest(CommandLink& link, Prompts& prompts, const ProgramLanguage& language,
                   QObject* parent)
    : QObject(parent), link_(link), prompts_(prompts), language_(language) {}

void PortTest::Start(const QString& port) {
    if (running_)
        return;
    running_ = true;
    openFailed_ = !OpenPort(link_, port, prompts_);
    if (openFailed_) {
        End(false);
        return;
    }
    // UniqueConnection keeps repeated tests from connecting OnRead twice.
    connect(&link_, &CommandLink::RawRead, this, &PortTest::OnRead, Qt::UniqueConnection);
    Ask();
}

void PortTest::Ask() {
    if (!link_.Write(ReadDateCommand)) {
        // A failed write is judged as an empty answer, so the user still gets the retry prompt.
        OnRead({});
        return;
    }
    link_.ReadRaw(2, ReadWindowMs);
}

void PortTest::OnRead(const QByteArray& bytes) {
    // Reads that arrive after End are ignored.
    if (!running_)
        return;
    qCDebug(lcPortTest) << "answer" << bytes;
    const QString caption = language_.Text(txt::TestResults);
    if (bytes == ":D") {
        prompts_.Info(caption, language_.Text(txt::Found));
        End(true);
        return;
    }
    if (prompts_.Ask(Prompts::Kind::Warning, caption, language_.Text(txt::NoCommunication),
                     Prompts::Retry | Prompts::Cancel, Prompts::Cancel) == Prompts::Retry) {
        Ask();
        return;
    }
    End(false);
}

void PortTest::End(bool found) {
    disconnect(&link_, &CommandLink::RawRead, this, &PortTest::OnRead);
    link_.Close();
    // Cleared before Finished is emitted, so a slot connected to it can start a new test at once.
    running_ = false;
    Q_EMIT Finished(found);
}

} // namespace lmt::config
