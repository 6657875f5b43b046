#include <features/MarkedUpload.h>

#include <features/HistoryRecording.h>
#include <features/ChangeUploadTexts.h>

#include <core/SystemSettings.h>

#include <Commands.h>

namespace lmt::client {

namespace {
void Store(ClientCore& core, const MemoryBlock& b) {
    core.StoreDataToEEPROM(b.area, b.address, b.bytes);
}
} // namespace

void UploadMarked(FeatureContext& ctx, QWidget* caller, const std::vector<MemoryBlock>& blocks,
                  uint8_t marks, std::function<void()> done) {
    Store(ctx.core, ConfigMarkerWrite(mem::settings::ConfigWriting));
    for (const MemoryBlock& b : blocks)
        Store(ctx.core, b);
    // The history's writes are queued before the 74. Without its history
    // entry the change is not complete: the marker stays at 64 and the limiter
    // reports its configuration invalid (recording has told the user).
    RecordChange(ctx, caller, marks, [&ctx, done = std::move(done)](bool recorded) {
        if (recorded) {
            Store(ctx.core, ConfigMarkerWrite(mem::settings::ConfigValid));
            if (ctx.prompts.YesNo(ctx.Text(txt::upload::SettingsChanged),
                                  ctx.Text(txt::upload::ActivateChanges)))
                ctx.core.QueueCommand(Cmd::ReInit);
        }
        if (done)
            done();
    });
}

} // namespace lmt::client
