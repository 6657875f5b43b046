#pragma once

#include <features/Captioner.h>
#include <features/FeatureContext.h>

#include <QWidget>

namespace lmt::client {

// Base of the client's windows: created once at start-up, then only shown and
// hidden.
//
// A feature dialog that reads limiter memory needs only this and the core:
//   - a ReadingData(ctx_.core.Watchdog(), ReadingData::Settings) member for its
//     "Reading data..." panel: Begin(answers) on show, Step() per answer,
//     Finished / CloseRequested to end;
//   - ctx_.core.Dispatch().AddMemoryConsumer(MemoryRoute::SettingsFirstBlock,
//     this, [this] { return isVisible(); }, [this](const MemoryAnswer& a) {...})
//     for each row of the routing table it consumes;
//   - ctx_.core.GetDataFromEEPROM / StoreDataToEEPROM / QueueCommand to talk;
//   - OpenAsTool() / CloseTool() for the main window's enabled state, Caption()
//     for its texts, ctx_.prompts for every box, ctx_.clock for dates. A window of its own (no
//     parent), so disabling the main window never
// disables it. Captions registered with Caption() follow the program language.
class FeatureWindow : public QWidget {
    Q_OBJECT
public:
    FeatureWindow(FeatureContext& context, const QString& objectName,
                  Qt::WindowFlags flags = Qt::Dialog);

protected:
    // Shows the window as a tool dialog: the main window is disabled meanwhile.
    void OpenAsTool();
    // Hides it and gives the main window back.
    void CloseTool();
    void Caption(QWidget* widget, const LanguageEntry& entry);
    QString Text(const LanguageEntry& entry) const { return ctx_.Text(entry); }

    FeatureContext& ctx_;
    Captioner captions_;
};

} // namespace lmt::client
