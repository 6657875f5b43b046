#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>

namespace lmt::test {

// The control or window called `name` (its objectName) somewhere under
// `parent`. Tests drive the windows by the names the programs give their
// controls; a name that is missing or of another type ends the test with a
// message that says which, rather than with a null pointer.
template <typename T> T* Find(const QObject* parent, const QString& name) {
    if (T* found = parent->findChild<T*>(name))
        return found;
    const char* type = T::staticMetaObject.className();
    const QObject* other = parent->findChild<QObject*>(name);
    const QString why = other ? QStringLiteral("'%1' under '%2' is a %3, not a %4")
                                    .arg(name, parent->objectName(),
                                         QString::fromLatin1(other->metaObject()->className()),
                                         QString::fromLatin1(type))
                              : QStringLiteral("no %1 named '%2' under '%3'")
                                    .arg(QString::fromLatin1(type), name, parent->objectName());
    throw std::runtime_error(why.toStdString());
}

template <typename T> T* Find(const QObject* parent, const char* name) {
    return Find<T>(parent, QString::fromLatin1(name));
}

} // namespace lmt::test
