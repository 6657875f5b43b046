/*
 * Runs the two file commands. Storing reads the limiter's settings through SettingsToFile and
 * writes them to the chosen path. Loading reads and checks a file, then lets SettingsFromFile
 * apply it. Begin disables the main window and raises the busy window, and End undoes both. Each
 * command that gets past its file dialog ends with End, a message for its outcome, and Finished.
 * During loading, the callback given to SettingsFromFile records the change through RecordChange
 * and calls Begin again before passing the result on.
 */
#include <features/SettingsFileCommands.h>

#include <features/BusyWindow.h>
#include <features/HistoryRecording.h>
#include <features/SettingsFileTexts.h>
#include <features/UploadTexts.h>

#include <core/ClientTexts.h>

#include <Commands.h>

#include <QLoggingCategory>

namespace lmt::client {

// Used only for the info line written after a file is stored.
Q_LOGGING_CATEGORY(lcSettingsFile, "lmt.client.settingsfile")

SettingsFileCommands::SettingsFileCommands(FeatureContext& context, BusyWindow& busy,
                                           QWidget* mainWindow)
    : ctx_(context), busy_(busy), main_(mainWindow), toFile_(context.core),
      fromFile_(context.core, [this](uint8_t marks, std::function<void(bool)> done) {
          // done is moved into the inner lambda and called once, after recording, with its result.
          RecordChange(ctx_, main_, marks, [this, done = std::move(done)](bool recorded) {
              // Recording gives its caller back when it is done; the load is not.
              Begin();
              done(recorded);
          });
      }) {
    connect(&toFile_, &SettingsToFile::Finished, this, &SettingsFileCommands::ToFileFinished);
    connect(&fromFile_, &SettingsFromFile::Finished, this, &SettingsFileCommands::FromFileFinished);
}

SettingsFileCommands::~SettingsFileCommands() = default;

// The file kind in the current language, followed by the *.lmt pattern that matches ProposedName's
// extension.
QString SettingsFileCommands::Filter() const {
    return ctx_.Text(txt::settingsfile::FileKind) + QStringLiteral(" (*.lmt)");
}

void SettingsFileCommands::Begin() {
    ctx_.host.SetMainEnabled(false);
    busy_.show();
    busy_.raise();
}

void SettingsFileCommands::End() {
    busy_.hide();
    ctx_.host.SetMainEnabled(true);
    ctx_.host.BringMainToFront();
}

void SettingsFileCommands::StoreSettingsToFile() {
    // A command started while a transfer is running is ignored.
    if (Running())
        return;
    const auto path = chooser_->SaveFileName(main_, QString::fromLatin1(ProposedName), Filter());
    // A cancelled dialog changes nothing and emits no Finished.
    if (!path)
        return;
    // The path is kept for ToFileFinished, which writes the file only once the read is complete.
    path_ = *path;
    Begin();
    toFile_.Start();
}

void SettingsFileCommands::ToFileFinished(BlockReader::Result result) {
    End();
    QString error;
    // Only a complete read is written; a write error is appended to the CannotSave text.
    if (result == BlockReader::Result::Complete) {
        if (!WriteSettingsFile(path_, toFile_.File(), &error))
            ctx_.prompts.Error(ctx_.Text(txt::Error),
                               ctx_.Text(txt::settingsfile::CannotSave) + error);
        else
            qCInfo(lcSettingsFile) << "settings stored in" << path_;
    } else if (result == BlockReader::Result::Lost) {
        ctx_.prompts.Error(ctx_.Text(txt::Error), ctx_.Text(txt::settingsfile::NotAllRead));
    }
    // Aborted: the user said not to wait; nothing is written.
    Q_EMIT Finished();
}

void SettingsFileCommands::LoadSettingsFromFile() {
    if (Running())
        return;
    const auto path = chooser_->OpenFileName(main_, QString::fromLatin1(ProposedName), Filter());
    if (!path)
        return;
    Begin();
    // The file is read and checked with the busy window up; nothing has been sent to the limiter
    // yet.
    const SettingsFileRead read = ReadSettingsFile(*path);
    if (read.status != SettingsFileRead::Status::Ok) {
        // The limiter is not touched.
        End();
        if (read.status == SettingsFileRead::Status::Invalid)
            ctx_.prompts.Warning(ctx_.Text(txt::settingsfile::Failure),
                                 ctx_.Text(txt::settingsfile::InvalidFile));
        else
            ctx_.prompts.Error(ctx_.Text(txt::Error),
                               ctx_.Text(txt::settingsfile::CannotOpen) + read.error);
        Q_EMIT Finished();
        return;
    }
    // Kept so a Refused outcome can describe the fault against the file that was loaded.
    file_ = read.file;
    fromFile_.Start(read.file);
}

void SettingsFileCommands::FromFileFinished(SettingsFromFile::Outcome outcome) {
    End();
    switch (outcome) {
    case SettingsFromFile::Outcome::Loaded:
        // Loaded values take effect only if the user agrees, in which case ReInit is queued.
        if (ctx_.prompts.YesNo(ctx_.Text(txt::upload::SettingsChanged),
                               ctx_.Text(txt::upload::ActivateChanges)))
            ctx_.core.QueueCommand(Cmd::ReInit);
        break;
    case SettingsFromFile::Outcome::Mismatch:
        // Differing is dereferenced here, so on Mismatch it must hold the block that differs.
        ctx_.prompts.Error(ctx_.Text(txt::Error),
                           ctx_.Text(txt::settingsfile::NotStored)
                               .arg(BlockName(*fromFile_.Differing(), ctx_.Language())));
        break;
    case SettingsFromFile::Outcome::Aborted:
    case SettingsFromFile::Outcome::Lost:
        ctx_.prompts.Error(ctx_.Text(txt::Error), ctx_.Text(txt::settingsfile::NotChecked));
        break;
    case SettingsFromFile::Outcome::NotRecorded:
        break; // recording the change has told the user
    // Fault is dereferenced below, so on Refused it must hold the fault found in the file.
    case SettingsFromFile::Outcome::Refused:
        // A value the windows could not have stored: the limiter is not touched.
        ctx_.prompts.Warning(ctx_.Text(txt::settingsfile::Failure),
                             ctx_.Text(txt::settingsfile::InvalidFile) + QLatin1Char('\r') +
                                 SettingsFileFaultText(file_, *fromFile_.Fault(), ctx_.Language()));
        break;
    }
    // Every outcome, NotRecorded included, ends in Finished.
    Q_EMIT Finished();
}

} // namespace lmt::client
