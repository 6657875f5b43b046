/*
 * Looks up user-visible text by language index, maps a locale to a starting language and a
 * language to a date locale, and keeps the current language, announcing each change.
 */
#include "Language.h"

namespace lmt {

QString SetLanguage(const LanguageEntry& entry, int language) {
    // An index out of range or a missing text falls back to English, so language 5 gives the
    // English text; a nullptr English text gives an empty string.
    if (language < 0 || language >= int(entry.size()) || entry[size_t(language)] == nullptr)
        language = English;
    return QString::fromUtf8(entry[size_t(language)] ? entry[size_t(language)] : "");
}

int LanguageFromLocale(const QLocale& locale, int count) {
    int index = English;
    switch (locale.language()) {
    case QLocale::Dutch:
        index = Dutch;
        break;
    case QLocale::French:
        index = French;
        break;
    case QLocale::German:
        index = German;
        break;
    default:
        break;
    }
    // A language the program lacks falls back to English, so German with count 3 gives English.
    return index < count ? index : English;
}

QLocale LocaleForLanguage(int language, const QLocale& user) {
    static const QLocale::Language languages[] = {QLocale::English, QLocale::Dutch, QLocale::French,
                                                  QLocale::German};
    if (language < 0 || language > 3)
        return user;
    const QLocale::Language wanted = languages[language];
    return user.language() == wanted ? user : QLocale(wanted);
}

void ProgramLanguage::Set(int index) {
    if (index < 0 || index >= count_)
        index = English;
    // Setting the same index again emits nothing.
    if (index == index_)
        return;
    index_ = index;
    Q_EMIT Changed(index_);
}

} // namespace lmt
