#pragma once

#include <features/DialogFileChooser.h>
#include <features/FeatureContext.h>

#include <core/SettingsFromFile.h>
#include <core/SettingsToFile.h>

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace lmt::client {

class BusyWindow;

// The main window's "To file" and "From file": a file dialog, then the
// transfer on the client core with the busy window up and the main window
// disabled until it has ended.
class SettingsFileCommands : public QObject {
    Q_OBJECT
public:
    static constexpr const char* ProposedName = "LMTSettings.lmt";

    SettingsFileCommands(FeatureContext& context, BusyWindow& busy, QWidget* mainWindow);
    ~SettingsFileCommands() override;

    void StoreSettingsToFile();  // "Read settings" > "Store data to file"
    void LoadSettingsFromFile(); // "Adjust settings" > "Load data from file"

    // Tests answer the file dialogs themselves.
    void SetFileChooser(FileChooser* chooser) { chooser_ = chooser ? chooser : &dialogs_; }
    bool Running() const { return toFile_.Running() || fromFile_.Running(); }
    SettingsToFile& ToFile() { return toFile_; }
    SettingsFromFile& FromFile() { return fromFile_; }

Q_SIGNALS:
    // A command has run to its end (written, loaded, refused or failed).
    void Finished();

private:
    QString Filter() const;
    void Begin();
    void End();
    void ToFileFinished(BlockReader::Result result);
    void FromFileFinished(SettingsFromFile::Outcome outcome);

    FeatureContext& ctx_;
    BusyWindow& busy_;
    QWidget* main_;
    DialogFileChooser dialogs_;
    FileChooser* chooser_ = &dialogs_;
    SettingsToFile toFile_;
    SettingsFromFile fromFile_;
    SettingsFile file_; // the file being loaded
    QString path_;
};

} // namespace lmt::client
