#pragma once

#include <core/InstallerIdentity.h>

#include <QLocale>
#include <QString>

#include <utility>

namespace lmt::client {

// LMT9.ini of the client. Every access opens the file, reads or writes the keys
// it needs and saves it again; nothing is cached.
class ClientSettings {
public:
    // Built-in values of the two hidden key sequences; the ini may replace them.
    static constexpr const char* DefaultServiceCode = "Installerkey"; // 12 letters
    static constexpr const char* DefaultResetCode = "reset2006lmt9";  // 13 digits/letters

    explicit ClientSettings(QString iniPath) : path_(std::move(iniPath)) {}
    const QString& Path() const { return path_; }

    // The start-up steps: the first start writes the initial keys; returns the
    // program language (0 English, 1 Dutch, 2 French, 3 German). An unknown
    // language is taken from the locale (Dutch, French, else English) and
    // written back.
    int StartUp(const QLocale& locale) const;

    // "Program"/"Language" := "English", "Dutch", "French" or "German".
    void WriteLanguage(int index) const;

    // "Connection"/"IPAddress" (default "localhost").
    QString IPAddress() const;
    // "Connection"/"RemoteIPAddress" (default empty).
    QString RemoteIPAddress() const;
    // What the Communications dialog stores on closing.
    void StoreConnection(bool local, const QString& addressWithoutBlanks, bool addressTyped) const;

    // [Security] ServiceCode: exactly 12 letters; ResetCode: exactly 13 digits or
    // lower-case letters. A missing or malformed value gives the built-in one.
    QString ServiceCode() const;
    QString ResetCode() const;

    // "Internet"/"AutoUpdate" = "TRUE".
    bool AutoUpdate() const;

    // [Installer]: who this client's changes are recorded as in the upload
    // history; empty until the user fills in "Installer identity".
    InstallerIdentity Installer() const;
    void StoreInstaller(const InstallerIdentity& identity) const;

    static QString LanguageName(int index);

private:
    QString path_;
};

} // namespace lmt::client
