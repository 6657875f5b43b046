/*
 * Decides whether a typed password may join a list. Both the enabling of the dialog's Add buttons
 * and the Add itself use it, and every comparison ignores letter case.
 */
#include "PasswordRules.h"

#include <core/PasswordStore.h>

namespace lmt::server {

bool ContainsIgnoringCase(const QStringList& list, const QString& text) {
    return list.contains(text, Qt::CaseInsensitive);
}

bool AddEnabled(const QString& text, const QStringList& target, const QStringList& other) {
    if (text.isEmpty() || target.size() >= PasswordStore::Entries)
        return false;
    return !ContainsIgnoringCase(target, text) && !ContainsIgnoringCase(other, text);
}

} // namespace lmt::server
