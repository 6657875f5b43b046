#pragma once

#include <QString>

namespace lmt {

// Watches typed characters for a hidden code word (the service and reset codes of the windows).
// Matching is exact and case-sensitive: a character equal to the next expected one moves on;
// any other character starts over and is tried once more as the first one (no back-tracking
// beyond that, so "aab" is missed in "aaab"). While `allowed` is false, e.g. when no device
// answers, a matching character does not move on and a wrong one still starts over.
class CodeWordMatcher {
public:
    explicit CodeWordMatcher(QString word) : word_(std::move(word)) {}

    // True when this character completed the word; matching then starts over.
    bool Feed(QChar c, bool allowed = true);
    // Characters matched so far.
    int Position() const { return position_; }

private:
    QString word_;
    int position_ = 0;
};

} // namespace lmt
