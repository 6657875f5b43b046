/*
 * Gives each client window its caption registration, the language of its calendars and its
 * tool-dialog open and close. The open disables the main window while the window shows, and the
 * close gives it back and brings it to the front.
 */
#include <features/FeatureWindow.h>

#include <QCalendarWidget>

namespace lmt::client {

FeatureWindow::FeatureWindow(FeatureContext& context, const QString& objectName,
                             Qt::WindowFlags flags)
    : QWidget(nullptr, flags), ctx_(context) {
    setObjectName(objectName);
    // The window's own Captioner is registered once, at construction, because the window is only
    // ever shown and hidden, never rebuilt.
    ctx_.captions.Register(&captions_);
    // Calendars name their months and days in the program's language.
    captions_.OnLanguage([this](int language) {
        for (QCalendarWidget* c : findChildren<QCalendarWidget*>())
            c->setLocale(LocaleForLanguage(language, QLocale()));
    });
}

void FeatureWindow::OpenAsTool() {
    ctx_.host.SetMainEnabled(false);
    show();
    raise();
    activateWindow();
}

void FeatureWindow::CloseTool() {
    hide();
    ctx_.host.SetMainEnabled(true);
    ctx_.host.BringMainToFront();
}

void FeatureWindow::Caption(QWidget* widget, const LanguageEntry& entry) {
    captions_.Add(widget, entry);
    // The captions are applied at once, so a text added after start-up shows in the current
    // language without waiting for a language change.
    captions_.Apply(ctx_.Language());
}

} // namespace lmt::client
