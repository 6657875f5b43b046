#include <core/HiddenKeys.h>

namespace lmt::client {

bool KeySequence::Feed(QChar key, bool allowed) {
    const int size = int(code_.size());
    if (size == 0)
        return false;
    if (position_ < size && code_[position_] == key) {
        if (!allowed)
            return false;
        ++position_;
        return position_ == size;
    }
    if (position_ == 0)
        return false;
    // A key that breaks the sequence is tried again as its first character.
    position_ = 0;
    if (code_[0] == key && allowed) {
        ++position_;
        return position_ == size;
    }
    return false;
}

HiddenKeys::Result HiddenKeys::Feed(QChar key, bool limiterPresent, bool displayPresent) {
    Result result = Result::None;
    if (service_.Feed(key, limiterPresent || displayPresent))
        result = limiterPresent ? Result::ServiceDialog : Result::DisplayServiceFlag;
    if (reset_.Feed(key, limiterPresent))
        result = Result::ShowResetMenu;
    return result;
}

} // namespace lmt::client
