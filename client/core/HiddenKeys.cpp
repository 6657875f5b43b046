/*
 * Feeds every key to both matchers; the reset code wins when both complete on the same key, since
 * its result is assigned last.
 */
#include "HiddenKeys.h"

namespace lmt::client {

HiddenKeys::Result HiddenKeys::Feed(QChar key, bool limiterPresent, bool displayPresent) {
    Result result = Result::None;
    if (service_.Feed(key, limiterPresent || displayPresent))
        result = limiterPresent ? Result::ServiceDialog : Result::DisplayServiceFlag;
    if (reset_.Feed(key, limiterPresent))
        result = Result::ShowResetMenu;
    return result;
}

} // namespace lmt::client
