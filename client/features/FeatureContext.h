#pragma once

// What every window of the client gets: the core, the prompts, the clock, the
// settings file, the caption registry and the main window's few services.

#include <features/Captioner.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>
#include <core/UploadHistory.h>

#include <Clock.h>
#include <Prompts.h>

#include <functional>

namespace lmt::client {

// The main window as a tool dialog sees it.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    // A tool dialog disables the main window while it is open.
    virtual void SetMainEnabled(bool enabled) = 0;
    virtual void BringMainToFront() = 0;
    // The busy window, while a change waits for the limiter (the upload history).
    virtual void ShowBusy(bool shown) { (void)shown; }
    // Asks who is making a change (the installer identity); done(true) once
    // the user stored one, done(false) when they cancelled.
    virtual void AskInstallerIdentity(std::function<void(bool stored)> done) { done(false); }
};

struct FeatureContext {
    ClientCore& core;
    Prompts& prompts;
    const Clock& clock;
    ClientSettings& settings;
    CaptionRegistry& captions;
    MainWindowHost& host;
    // The upload history of the connected limiter (RecordChange records into it).
    UploadHistory& history;

    int Language() const { return core.Language().Index(); }
    QString Text(const LanguageEntry& entry) const { return core.Text(entry); }
};

} // namespace lmt::client
