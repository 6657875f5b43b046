#pragma once

#include <QStringList>

namespace lmt::server {

// The bindings dialog changes the servers only when this is true: the TCP
// server has no binding now, a checked address is not bound, or a bound
// address is no longer checked.
bool BindingsChanged(const QStringList& bound, const QStringList& checked);

} // namespace lmt::server
