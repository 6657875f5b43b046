#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QNetworkAccessManager;

namespace lmt {
class Prompts;
}
namespace lmt::update {
class UpdateTransfer;
}

namespace lmt::config {

// Options › Updates: asks the update server whether a newer configuration
// tool exists and shows the answer: "Software up-to-date" and a line feed
// means none, anything else is the server's own message about the update. The
// window stays usable while the question is out.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(QNetworkAccessManager& network, Prompts& prompts, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // serverSetting: LMT67.ini's update server (empty: the built-in one).
    // False when a check is already running.
    bool Run(const QString& serverSetting, int language);
    bool Running() const;

Q_SIGNALS:
    // The answer (or the failure) has been shown.
    void Done();

private:
    void Show(bool ok, const QByteArray& reply, const QString& error);

    Prompts& prompts_;
    std::unique_ptr<update::UpdateTransfer> transfer_;
    int language_ = 0;
};

} // namespace lmt::config
