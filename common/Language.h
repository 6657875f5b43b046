#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <array>

namespace lmt {

// One user-visible text in every language of the program, as constant data:
// English, Dutch, French, German (UTF-8). A program with fewer languages fills
// the rest with nullptr; a missing text falls back to English.
using LanguageEntry = std::array<const char*, 4>;

enum LanguageIndex { English = 0, Dutch = 1, French = 2, German = 3 };

// The text of an entry in the given language.
QString SetLanguage(const LanguageEntry& entry, int language);

// The first-start language from a locale, among the first `count` languages.
int LanguageFromLocale(const QLocale& locale, int count = 4);

// The locale that writes dates and day names in a program language: the
// user's own locale when it speaks that language (its date order kept),
// otherwise the language's main one.
QLocale LocaleForLanguage(int language, const QLocale& user);

// The program's current language; windows connect to Changed and re-caption.
class ProgramLanguage : public QObject {
    Q_OBJECT
public:
    explicit ProgramLanguage(int index = English, int count = 4, QObject* parent = nullptr)
        : QObject(parent), index_(index), count_(count) {}
    int Index() const { return index_; }
    int Count() const { return count_; }
    QString Text(const LanguageEntry& entry) const { return SetLanguage(entry, index_); }
    void Set(int index);

Q_SIGNALS:
    void Changed(int index);

private:
    int index_;
    int count_;
};

} // namespace lmt
