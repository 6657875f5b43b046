#pragma once

#include <Language.h>

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace lmt::client {

// The captions of one window: each control with its language entry. Apply()
// sets every caption in a language; the language switch applies all windows.
class Captioner {
public:
    // A window gets its title; labels, buttons, group boxes and check boxes
    // their text.
    void Add(QWidget* widget, const LanguageEntry& entry);
    void Add(QAction* action, const LanguageEntry& entry);
    void Add(QMenu* menu, const LanguageEntry& entry);
    // Anything else: a setter called with the entry's text.
    void Add(std::function<void(const QString&)> setter, const LanguageEntry& entry);
    // Texts that are not one entry (dates, composed lines): redone in the
    // new language after the captions.
    void OnLanguage(std::function<void(int language)> redo) { redo_.push_back(std::move(redo)); }

    void Apply(int language) const;
    // Every entry this window is captioned with.
    void ForEachEntry(const std::function<void(const LanguageEntry&)>& visit) const {
        for (const Item& item : items_)
            visit(*item.entry);
    }

private:
    struct Item {
        std::function<void(const QString&)> set;
        const LanguageEntry* entry;
    };
    std::vector<Item> items_;
    std::vector<std::function<void(int)>> redo_;
};

// Every window's captioner, so the language switch reaches them all.
class CaptionRegistry {
public:
    void Register(const Captioner* captioner) { captioners_.push_back(captioner); }
    void ApplyAll(int language) const {
        for (const Captioner* c : captioners_)
            c->Apply(language);
    }
    void ForEachEntry(const std::function<void(const LanguageEntry&)>& visit) const {
        for (const Captioner* c : captioners_)
            c->ForEachEntry(visit);
    }

private:
    std::vector<const Captioner*> captioners_;
};

} // namespace lmt::client
