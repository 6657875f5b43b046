#include <features/HistoryRecording.h>

#include <core/UploadHistory.h>

namespace lmt::client {

void RecordChange(FeatureContext& ctx, QWidget*, uint8_t marks,
                  std::function<void(bool recorded)> done) {
    ctx.history.StoreInstallerInfo(marks, ctx.settings.Installer(), std::move(done));
}

} // namespace lmt::client
