#pragma once

#include "Captioner.h"
#include "FeatureContext.h"

#include <QWidget>

namespace lmt::client {

// Base of the client's windows: created once at start-up, then only shown and
// hidden. A window of its own (no parent), so disabling the main window never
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
