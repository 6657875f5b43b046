#pragma once

#include <QString>
#include <QStringList>

namespace lmt::server {

// True when text equals an entry of the list, letter case ignored.
bool ContainsIgnoringCase(const QStringList& list, const QString& text);

// Whether the "Add" under target may add text: not empty, target holds fewer
// than ten entries, and no entry of either list equals it, letter case
// ignored (a client's password is still compared exactly).
bool AddEnabled(const QString& text, const QStringList& target, const QStringList& other);

} // namespace lmt::server
