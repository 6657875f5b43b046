/*
 * Records, for each control of a window, a setter paired with a language entry. Each Add overload
 * wraps its control in a QPointer so that a deleted control is skipped. Apply runs every setter
 * with the entry's text in the chosen language, then the redo callbacks, in the order they were
 * added.
 */
#include <features/Captioner.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace lmt::client {

void Captioner::Add(QWidget* widget, const LanguageEntry& entry) {
    QPointer<QWidget> w(widget);
    items_.push_back({[w](const QString& text) {
                          if (!w)
                              return;
                          // Checked in this order: labels, then any QAbstractButton (check boxes
                          // included), then group boxes; any other widget gets its window title.
                          if (auto* label = qobject_cast<QLabel*>(w.data()))
                              label->setText(text);
                          else if (auto* button = qobject_cast<QAbstractButton*>(w.data()))
                              button->setText(text);
                          else if (auto* group = qobject_cast<QGroupBox*>(w.data()))
                              group->setTitle(text);
                          else
                              w->setWindowTitle(text);
                      },
                      &entry});
}

void Captioner::Add(QAction* action, const LanguageEntry& entry) {
    QPointer<QAction> a(action);
    items_.push_back({[a](const QString& text) {
                          if (a)
                              a->setText(text);
                      },
                      &entry});
}

void Captioner::Add(QMenu* menu, const LanguageEntry& entry) {
    QPointer<QMenu> m(menu);
    items_.push_back({[m](const QString& text) {
                          if (m)
                              m->setTitle(text);
                      },
                      &entry});
}

void Captioner::Add(std::function<void(const QString&)> setter, const LanguageEntry& entry) {
    items_.push_back({std::move(setter), &entry});
}

void Captioner::Apply(int language) const {
    // A language outside 0 to 3 changes nothing, not even the redo callbacks.
    if (language < 0 || language > 3)
        return; // the captions stay as they are
    for (const Item& item : items_)
        item.set(SetLanguage(*item.entry, language));
    for (const auto& redo : redo_)
        redo(language);
}

} // namespace lmt::client
