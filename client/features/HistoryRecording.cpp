/*
 * Records a window's change in the upload history. When the change has marks and no installer
 * identity is set, it first asks for one. RecordChange either stores at once, or waits for the
 * identity dialog and then stores with the identity just stored or an empty one. Store locks the
 * caller and shows the busy window only while the history still has to load, and undoes both in
 * its callback. It then reports a failure and calls done.
 */
#include <features/HistoryRecording.h>

#include <features/UploadTexts.h>

#include <core/ClientTexts.h>
#include <core/UploadHistory.h>

#include <QPointer>
#include <QWidget>

namespace lmt::client {

namespace {

// Disables the window that made the change while it waits; without one, the
// main window (a menu command).
class CallerLock {
public:
    // hasCaller_ keeps "no caller" apart from "caller destroyed". When the caller is destroyed the
    // QPointer becomes null, and Set does nothing instead of touching the main window.
    CallerLock(FeatureContext& ctx, QWidget* caller)
        : ctx_(&ctx), caller_(caller), hasCaller_(caller != nullptr) {}
    void Set(bool enabled) const {
        if (!hasCaller_)
            ctx_->host.SetMainEnabled(enabled);
        else if (caller_)
            caller_->setEnabled(enabled);
    }

private:
    FeatureContext* ctx_;
    QPointer<QWidget> caller_;
    bool hasCaller_;
};

void Store(FeatureContext& ctx, const CallerLock& lock, uint8_t marks,
           const InstallerIdentity& identity, std::function<void(bool)> done) {
    const bool loading = !ctx.history.Cached();
    if (loading) {
        lock.Set(false);
        ctx.host.ShowBusy(true);
    }
    ctx.history.StoreInstallerInfo(
        marks, identity, [&ctx, lock, marks, loading, done = std::move(done)](bool recorded) {
            if (loading) {
                ctx.host.ShowBusy(false);
                lock.Set(true);
            }
            if (!recorded)
                ctx.prompts.Error(ctx.Text(txt::Error),
                                  ctx.Text(marks != 0 ? txt::upload::ChangeNotRecorded
                                                      : txt::upload::HistoryNotRead));
            if (done)
                done(recorded);
        });
}

} // namespace

void RecordChange(FeatureContext& ctx, QWidget* caller, uint8_t marks,
                  std::function<void(bool recorded)> done) {
    const CallerLock lock(ctx, caller);
    const InstallerIdentity identity = ctx.settings.Installer();
    // A marks value of 0, or an identity that is already set, skips the question.
    if (marks == 0 || !identity.IsEmpty()) {
        Store(ctx, lock, marks, identity, std::move(done));
        return;
    }
    // Nobody has said who they are yet: ask once; cancelling records the
    // change without a name.
    lock.Set(false);
    ctx.host.AskInstallerIdentity([&ctx, lock, marks, done = std::move(done)](bool stored) mutable {
        lock.Set(true);
        Store(ctx, lock, marks, stored ? ctx.settings.Installer() : InstallerIdentity{},
              std::move(done));
    });
}

} // namespace lmt::client
