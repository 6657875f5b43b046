#pragma once

#include <core/UpdateClient.h>

#include <QObject>
#include <QString>

namespace lmt {
class Prompts;
}

namespace lmt::config {

// Options › Updates: asks the update server whether a newer configuration
// tool exists and shows the answer: "Software up-to-date" and a line feed
// means none, anything else is the server's own message about the update,
// shown as the plain text it is. The window stays usable while the question
// is out.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheck(Prompts& prompts, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // serverSetting: LMT67.ini's update server (empty: the built-in one).
    // False when a check is already running.
    bool Run(const QString& serverSetting, int language);
    bool Running() const { return running_; }
    // The request itself (tests shorten its time-out here).
    update::UpdateClient& Client() { return client_; }

Q_SIGNALS:
    // The answer (or the failure) has been shown.
    void Done();

private:
    void Show(const update::UpdateResult& result);

    Prompts& prompts_;
    QString serverSetting_;
    update::UpdateClient client_;
    int language_ = 0;
    bool running_ = false;
};

} // namespace lmt::config
