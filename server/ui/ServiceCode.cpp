#include "ServiceCode.h"

#include "ServerSettings.h"

namespace lmt::server {

QString UsableServiceCode(const QString& configured) {
    if (configured.isEmpty())
        return QString::fromLatin1(ServerSettings::DefaultServiceCode);
    for (QChar c : configured)
        if (!c.isPrint())
            return QString::fromLatin1(ServerSettings::DefaultServiceCode);
    return configured;
}

bool ServiceCodeMatcher::Feed(QChar c) {
    if (word_.isEmpty())
        return false;
    if (c != word_[position_]) {
        position_ = 0;
        if (c != word_[0])
            return false;
    }
    ++position_;
    if (position_ < word_.size())
        return false;
    position_ = 0;
    return true;
}

} // namespace lmt::server
