#include "UpdateCheck.h"

#include "Texts.h"

#include <Prompts.h>
#include <core/FailureReactions.h>
#include <core/UpdateReplies.h>
#include <core/UpdateRequests.h>
#include <core/UpdateTransfer.h>

namespace lmt::config {

UpdateCheck::UpdateCheck(QNetworkAccessManager& network, Prompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts),
      transfer_(std::make_unique<update::UpdateTransfer>(network, update::HttpProfile::Config())) {
    connect(transfer_.get(), &update::UpdateTransfer::Finished, this, &UpdateCheck::Show);
}

UpdateCheck::~UpdateCheck() = default;

bool UpdateCheck::Running() const {
    return transfer_->Running();
}

bool UpdateCheck::Run(const QString& serverSetting, int language) {
    if (Running())
        return false;
    language_ = language;
    const std::optional<QUrl> base = update::UpdateBaseUrl(serverSetting);
    if (!base) {
        // Told the same way as a failed request: after Run has returned.
        QMetaObject::invokeMethod(
            this,
            [this, serverSetting] {
                Show(false, {},
                     QStringLiteral("The update server address is not usable: ") + serverSetting);
            },
            Qt::QueuedConnection);
        return true;
    }
    return transfer_->Get(update::RequestUrl(*base, update::ConfigCheckPath(language == Dutch)));
}

void UpdateCheck::Show(bool ok, const QByteArray& reply, const QString& error) {
    if (!ok) {
        const update::FailureReaction r =
            update::ReactionToFailure(update::Request::ConfigCheck, error);
        prompts_.Ask(r.boxKind, r.boxCaption, r.boxText, Prompts::Ok, Prompts::Ok);
    } else if (update::ConfigUpToDate(reply)) {
        prompts_.Info(SetLanguage(txt::NoUpdates, language_),
                      SetLanguage(txt::UpToDate, language_));
    } else {
        prompts_.Warning(SetLanguage(txt::UpdatesAvailable, language_), update::ReplyText(reply));
    }
    Q_EMIT Done();
}

} // namespace lmt::config
