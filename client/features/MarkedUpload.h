#pragma once

#include <features/FeatureContext.h>

#include <core/MemoryBlock.h>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace lmt::client {

// What follows a completed upload.
enum class Activation {
    Ask,    // "Activate changes?": Yes sends 81 (re-init RAM)
    Always, // 81 without asking (the clock)
    None,   // nothing (the owner information)
};

// How a window stores its changes: the configuration-valid marker goes to 64,
// the blocks are written, the change is recorded in the upload history, the
// marker goes back to 74, then the activation. When the history could not be
// recorded the change is not complete: the marker stays at 64 (the user has
// been told) and nothing is activated. done(completed) runs at the end.
void UploadMarked(FeatureContext& ctx, QWidget* caller, const std::vector<MemoryBlock>& blocks,
                  uint8_t marks, Activation activation,
                  std::function<void(bool completed)> done = {});

} // namespace lmt::client
