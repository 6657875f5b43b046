/*
 * Implements one matching step of the code-word matcher: it compares the character, restarts on a
 * mismatch, and reports when the whole word is matched.
 */
#include "CodeWordMatcher.h"

namespace lmt {

bool CodeWordMatcher::Feed(QChar c, bool allowed) {
    if (word_.isEmpty())
        return false;
    if (c != word_[position_]) {
        position_ = 0;
        if (c != word_[0])
            return false;
    }
    if (!allowed)
        return false;
    if (++position_ < word_.size())
        return false;
    position_ = 0;
    return true;
}

} // namespace lmt
