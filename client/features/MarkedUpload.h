#pragma once

#include <features/FeatureContext.h>

#include <core/MemoryBlock.h>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace lmt::client {

// How a settings window stores its changes: the configuration-valid marker
// goes to 64, the blocks are written, the change is recorded in the upload
// history, the marker goes back to 74, and the user is asked "Activate
// changes?" (Yes sends 81, re-init RAM). done() runs when the question has
// been answered, or when the change could not be recorded: then the marker
// stays at 64, as for any sequence cut off before its end.
void UploadMarked(FeatureContext& ctx, QWidget* caller, const std::vector<MemoryBlock>& blocks,
                  uint8_t marks, std::function<void()> done);

} // namespace lmt::client
