#include <features/LimiterLanguageMenu.h>

#include <core/ClientCore.h>
#include <core/LimiterDisplayLanguage.h>

#include <Language.h>

#include <QAction>

namespace lmt::client {

LimiterLanguageMenu::LimiterLanguageMenu(ClientCore& core, const std::array<QAction*, 4>& entries,
                                         QObject* parent)
    : QObject(parent), core_(core) {
    connect(entries[English], &QAction::triggered, this, &LimiterLanguageMenu::SetLimiterEnglish);
    connect(entries[Dutch], &QAction::triggered, this, &LimiterLanguageMenu::SetLimiterDutch);
    connect(entries[German], &QAction::triggered, this, &LimiterLanguageMenu::SetLimiterGerman);
    connect(entries[French], &QAction::triggered, this, &LimiterLanguageMenu::SetLimiterFrench);
}

void LimiterLanguageMenu::SetLimiterEnglish() {
    Choose(English);
}

void LimiterLanguageMenu::SetLimiterDutch() {
    Choose(Dutch);
}

void LimiterLanguageMenu::SetLimiterGerman() {
    Choose(German);
}

void LimiterLanguageMenu::SetLimiterFrench() {
    Choose(French);
}

void LimiterLanguageMenu::Choose(int languageIndex) {
    // The menu stays enabled for a while after the limiter stopped answering;
    // the writes would then be dropped, so the ticks keep showing what the
    // limiter has instead of a language it never got.
    if (!core_.LimiterPresent()) {
        core_.SetLimiterLanguage(core_.LimiterLanguage());
        return;
    }
    for (const MemoryBlock& w : LimiterLanguageWrites(languageIndex))
        core_.StoreDataToEEPROM(w.area, w.address, w.bytes);
    core_.SetLimiterLanguage(languageIndex);
}

} // namespace lmt::client
