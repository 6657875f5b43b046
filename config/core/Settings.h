#pragma once

#include <QLocale>
#include <QString>

// LMT67.ini: the tool's settings. Every access opens the file, reads or
// writes its keys and closes it again.
namespace lmt::config {

class Settings {
public:
    explicit Settings(QString path) : path_(std::move(path)) {}
    // The file in `dir`.
    static QString PathIn(const QString& dir);

    const QString& Path() const { return path_; }

    // First-start handling and the language index: [LMT] Init, then
    // [Program] Language; "Unknown" is derived from the locale (Dutch, French,
    // otherwise English) and written back.
    int StartUpLanguage(const QLocale& locale) const;
    void WriteLanguage(int index) const;

    QString Port() const; // [Program] Communication, default "COM1"
    void WritePort(const QString& name) const;

    QString OperatorName() const; // [Program] OperatorName, default empty
    void WriteOperatorName(const QString& name) const;

    // [Internet] UpdateServer: the update server's base URL; empty: the built-in one.
    QString UpdateServer() const;

private:
    QString path_;
};

// "English", "Dutch", "French", "German" for 0..3.
QString LanguageName(int index);

} // namespace lmt::config
