#pragma once

#include <features/FeatureContext.h>

#include <cstdint>
#include <functional>

class QWidget;

namespace lmt::client {

// How a window records its change in the upload history: the installer
// identity comes from the settings file (the user is asked for it when none is
// set), the calling window is disabled and the busy window shows while the
// history loads. done(recorded) runs once the entry's writes are queued, or
// with false when the history could not be loaded.
void RecordChange(FeatureContext& ctx, QWidget* caller, uint8_t marks,
                  std::function<void(bool recorded)> done);

} // namespace lmt::client
