#include <core/UploadHistory.h>

#include <core/ClientCore.h>

#include <Clock.h>

namespace lmt::client {

UploadHistory::UploadHistory(ClientCore& core, const Clock& clock, QObject* parent)
    : QObject(parent), core_(core), clock_(clock) {}

UploadHistory::~UploadHistory() = default;

// Placeholder until the history is read and written: records nothing.
void UploadHistory::StoreInstallerInfo(uint8_t, const InstallerIdentity&,
                                       std::function<void(bool)> done) {
    if (done)
        done(true);
}

} // namespace lmt::client
