/*
 * Compares the bound and checked addresses as sets, ignoring order and duplicates; with nothing
 * bound it always reports a change.
 */
#include "BindingRules.h"

namespace lmt::server {

bool BindingsChanged(const QStringList& bound, const QStringList& checked) {
    if (bound.isEmpty())
        return true;
    for (const QString& a : checked)
        if (!bound.contains(a))
            return true;
    for (const QString& a : bound)
        if (!checked.contains(a))
            return true;
    return false;
}

} // namespace lmt::server
