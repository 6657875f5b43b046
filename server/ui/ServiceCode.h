#pragma once

#include <QString>

namespace lmt::server {

// The configured code word (LMT9Server.ini [Security] ServiceCode), or the
// built-in one when the setting is empty or holds a character that cannot be
// typed (a control character).
QString UsableServiceCode(const QString& configured);

// Matches typed characters against the code word, case-sensitively: a
// character equal to the next expected one moves on; any other character
// starts over and is matched once more against the first one.
class ServiceCodeMatcher {
public:
    explicit ServiceCodeMatcher(QString word) : word_(std::move(word)) {}

    // True when this character completed the word (matching starts over).
    bool Feed(QChar c);
    // Characters matched so far.
    int Position() const { return position_; }

private:
    QString word_;
    int position_ = 0;
};

} // namespace lmt::server
