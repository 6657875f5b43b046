/*
 * Tracks each read panel's outstanding answers and shares one no-data timer between all registered
 * panels. A ReadingData registers with the watchdog for its lifetime; Begin shows the panel and
 * starts the timer, Step counts each answer and restarts it, and the panel finishes when the count
 * reaches zero or the user chose to abort. When the timer expires, each visible panel, in watch
 * order, asks whether to keep waiting.
 */
#include <core/ReadingData.h>

#include <core/ClientTexts.h>

#include <Prompts.h>

#include <QLoggingCategory>

#include <algorithm>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcWatchdog, "lmt.client.watchdog")

ReadingData::ReadingData(NoDataWatchdog& watchdog, int order, QObject* parent)
    : QObject(parent), watchdog_(watchdog), order_(order) {
    watchdog_.Register(this);
}

ReadingData::~ReadingData() {
    watchdog_.Unregister(this);
}

void ReadingData::SetVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    Q_EMIT PanelVisibilityChanged(visible);
}

void ReadingData::Begin(int answers, int intervalMs) {
    outstanding_ = answers;
    SetVisible(true);
    watchdog_.SetReadAbort(false);
    watchdog_.Start(intervalMs);
}

// An answer arriving while the panel is hidden is ignored and never finishes a read.
bool ReadingData::Step() {
    if (!visible_)
        return false;
    if (outstanding_ > 0)
        --outstanding_;
    // After an abort the timer stays stopped, and the panel finishes on this answer instead of
    // being asked again.
    if (!watchdog_.ReadAbort())
        watchdog_.Restart();
    if (outstanding_ == 0 || watchdog_.ReadAbort()) {
        SetVisible(false);
        watchdog_.SetReadAbort(false);
        Q_EMIT Finished();
        return true;
    }
    return false;
}

void ReadingData::Hide() {
    SetVisible(false);
}

NoDataWatchdog::NoDataWatchdog(Prompts& prompts, const ProgramLanguage& language, QObject* parent)
    : QObject(parent), prompts_(prompts), language_(language) {
    // Repeating, but Expire stops it first, so it fires once per Start or Restart.
    timer_.setSingleShot(false);
    timer_.setInterval(8000);
    connect(&timer_, &QTimer::timeout, this, &NoDataWatchdog::Expire);
}

void NoDataWatchdog::Start(int intervalMs) {
    timer_.stop();
    timer_.setInterval(intervalMs);
    timer_.start();
}

void NoDataWatchdog::Restart() {
    timer_.stop();
    timer_.start();
}

void NoDataWatchdog::Register(ReadingData* reading) {
    // upper_bound places a reading after those with the same order, so equal orders are asked in
    // registration order.
    auto at = std::upper_bound(readings_.begin(), readings_.end(), reading,
                               [](const ReadingData* a, const ReadingData* b) {
                                   return a->WatchOrder() < b->WatchOrder();
                               });
    readings_.insert(at, reading);
}

void NoDataWatchdog::Unregister(ReadingData* reading) {
    readings_.erase(std::remove(readings_.begin(), readings_.end(), reading), readings_.end());
}

void NoDataWatchdog::Expire() {
    timer_.stop();
    qCInfo(lcWatchdog) << "no data within" << timer_.interval() << "ms";
    // The questions run the event loop; a dialog may go away meanwhile.
    std::vector<QPointer<ReadingData>> asked(readings_.begin(), readings_.end());
    for (const QPointer<ReadingData>& reading : asked) {
        if (!reading || !reading->PanelVisible())
            continue;
        const bool wait = prompts_.YesNo(txt::Text(txt::DataflowInterrupted, language_.Index()),
                                         txt::Text(txt::WantToWait, language_.Index()));
        if (wait) {
            readAbort_ = false;
            timer_.start();
        } else {
            readAbort_ = true;
            if (reading)
                Q_EMIT reading->CloseRequested();
        }
    }
}

} // namespace lmt::client
