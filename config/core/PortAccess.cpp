#include <core/PortAccess.h>

#include <core/CommandLink.h>

#include <Prompts.h>
#include <SerialLine.h>

#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>

Q_LOGGING_CATEGORY(lcPortAccess, "lmt.config.port", QtWarningMsg)

namespace lmt::config {

namespace {

const QString InUse = QStringLiteral("This port is already opened!");

bool DevicePresent(const QString& name) {
    // A bare name ("ttyUSB0") lives in /dev; a name with a slash is a path.
    const QString path = name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    return !name.isEmpty() && QFileInfo::exists(path);
}

PortOpenFailure Missing() {
    return {QStringLiteral("Error"), QStringLiteral("Unable to open the requested Comport!")};
}

// For a port whose lock keeps it (held, or not safe to judge); a missing
// device is told as such first.
PortOpenFailure DescribeLockFailure(const QString& name, const PortLock& lock) {
    if (!DevicePresent(name))
        return Missing();
    if (lock.Outcome == PortLock::State::Held)
        return {QStringLiteral("Error"), InUse};
    return {QStringLiteral("Error!"), lock.Reason};
}

} // namespace

PortOpenFailure DescribeOpenFailure(const QString& name, const QString& reason) {
    if (!DevicePresent(name))
        return Missing();
    // In use: another program holds the port's lock or has it open exclusively.
    if (reason == QStringLiteral("Permission error while locking the device") ||
        reason == qt_error_string(EBUSY))
        return {QStringLiteral("Error"), InUse};
    return {QStringLiteral("Error!"), reason};
}

bool OpenPort(CommandLink& link, const QString& name, Prompts& prompts, const QString& lockFolder) {
    // The lock is judged before the serial library sees it: the library would
    // take away the lock of a program that still runs, or wait for ever on a
    // FIFO put in its place. A lock left by a tool that was killed does not
    // keep the port.
    const PortLock lock = StalePortLock::Clear(name, lockFolder);
    if (lock.Outcome == PortLock::State::Removed)
        qCInfo(lcPortAccess) << "removed the stale lock" << lock.Path << "of process" << lock.Pid;
    if (lock.Outcome == PortLock::State::Held || lock.Outcome == PortLock::State::Refused) {
        qCInfo(lcPortAccess) << name << "kept by" << lock.Path << "process" << lock.Pid
                             << lock.Reason;
        const PortOpenFailure failure = DescribeLockFailure(name, lock);
        prompts.Error(failure.Caption, failure.Text);
        return false;
    }
    if (link.Open(name))
        return true;
    const PortOpenFailure failure = DescribeOpenFailure(name, link.Line().ErrorString());
    prompts.Error(failure.Caption, failure.Text);
    return false;
}

} // namespace lmt::config
