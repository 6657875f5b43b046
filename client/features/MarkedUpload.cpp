#include <features/MarkedUpload.h>

#include <features/HistoryRecording.h>
#include <features/UploadTexts.h>

#include <core/SystemSettings.h>

#include <Commands.h>

namespace lmt::client {

namespace {
void Store(ClientCore& core, const MemoryBlock& b) {
    core.StoreDataToEEPROM(b.area, b.address, b.bytes);
}
} // namespace

void UploadMarked(FeatureContext& ctx, QWidget* caller, const std::vector<MemoryBlock>& blocks,
                  uint8_t marks, Activation activation, std::function<void(bool)> done) {
    Store(ctx.core, ConfigMarkerWrite(mem::settings::ConfigWriting));
    for (const MemoryBlock& b : blocks)
        Store(ctx.core, b);
    // The history's writes are queued before the 74.
    RecordChange(ctx, caller, marks, [&ctx, activation, done = std::move(done)](bool recorded) {
        if (recorded) {
            Store(ctx.core, ConfigMarkerWrite(mem::settings::ConfigValid));
            if (activation == Activation::Always ||
                (activation == Activation::Ask &&
                 ctx.prompts.YesNo(ctx.Text(txt::upload::SettingsChanged),
                                   ctx.Text(txt::upload::ActivateChanges))))
                ctx.core.QueueCommand(Cmd::ReInit);
        }
        if (done)
            done(recorded);
    });
}

} // namespace lmt::client
