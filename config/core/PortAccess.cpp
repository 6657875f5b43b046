#include <core/PortAccess.h>

#include <core/CommandLink.h>
#include <core/StalePortLock.h>

#include <Prompts.h>
#include <SerialLine.h>

#include <QFileInfo>

#include <cerrno>

namespace lmt::config {

PortOpenFailure DescribeOpenFailure(const QString& name, const QString& reason) {
    // A bare name ("ttyUSB0") lives in /dev; a name with a slash is a path.
    const QString path = name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    if (name.isEmpty() || !QFileInfo::exists(path))
        return {QStringLiteral("Error"), QStringLiteral("Unable to open the requested Comport!")};
    // In use: another program holds the port's lock or has it open exclusively.
    if (reason == QStringLiteral("Permission error while locking the device") ||
        reason == qt_error_string(EBUSY))
        return {QStringLiteral("Error"), QStringLiteral("This port is already opened!")};
    return {QStringLiteral("Error!"), reason};
}

bool OpenPort(CommandLink& link, const QString& name, Prompts& prompts) {
    // A lock left by a tool that was killed does not keep the port.
    StalePortLock::Remove(name);
    if (link.Open(name))
        return true;
    const PortOpenFailure failure = DescribeOpenFailure(name, link.Line().ErrorString());
    prompts.Error(failure.Caption, failure.Text);
    return false;
}

} // namespace lmt::config
