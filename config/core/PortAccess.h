#pragma once

#include <core/StalePortLock.h>

#include <QString>

namespace lmt {
class Prompts;
}

namespace lmt::config {

class CommandLink;

// Why a port did not open, as the user is told (these texts are not translated).
struct PortOpenFailure {
    QString Caption;
    QString Text;
};

// The message for a port that did not open: a missing device, one in use, or
// the system's own reason.
PortOpenFailure DescribeOpenFailure(const QString& name, const QString& reason);

// Opens `name` on `link` after judging its lock file in `lockFolder`; on
// failure shows the message with the error icon and returns false.
bool OpenPort(CommandLink& link, const QString& name, Prompts& prompts,
              const QString& lockFolder = StalePortLock::LockFolder());

} // namespace lmt::config
