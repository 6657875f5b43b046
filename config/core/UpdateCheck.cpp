/*
 * Asks the update server about the configuration tool, one check at a time. Run records the server
 * setting and language and starts the fetch. Show is called back with the result: it clears the
 * running flag, then puts up a failure box, an up-to-date notice or a warning with the server's
 * reply, and emits Done.
 */
#include "UpdateCheck.h"

#include "Texts.h"

#include <Prompts.h>
#include <core/UpdateReplies.h>
#include <core/UpdateRequests.h>

namespace lmt::config {

// The client reads serverSetting_ through its lambda when it fetches, so Run must store the
// setting before it calls Fetch.
UpdateCheck::UpdateCheck(Prompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts),
      client_(update::UpdateProfile::Config([this] { return serverSetting_; })) {}

UpdateCheck::~UpdateCheck() = default;

bool UpdateCheck::Run(const QString& serverSetting, int language) {
    if (running_)
        return false;
    running_ = true;
    serverSetting_ = serverSetting;
    language_ = language;
    client_.Fetch(update::Request::ConfigCheck, update::ConfigCheckPath(language == Dutch),
                  [this](const update::UpdateResult& result) { Show(result); });
    return true;
}

void UpdateCheck::Show(const update::UpdateResult& result) {
    running_ = false;
    if (!result.Ok()) {
        const update::FailureReaction& r = result.failure;
        prompts_.Ask(r.boxKind, r.boxCaption, r.boxText, Prompts::Ok, Prompts::Ok);
    } else if (update::ConfigUpToDate(result.body)) {
        prompts_.Info(SetLanguage(txt::NoUpdates, language_),
                      SetLanguage(txt::UpToDate, language_));
    } else {
        prompts_.Warning(SetLanguage(txt::UpdatesAvailable, language_),
                         update::ReplyText(result.body));
    }
    Q_EMIT Done();
}

} // namespace lmt::config
