#pragma once
// The program's life: shared objects, the main window and its start-up sequence, the
// message loop, and the one release at the end.

#include <memory>
#include <string>

#include "app/globals.h"
#include "common/app_context.h"
#include "common/main_window.h"
#include "toolkit/backend.h"
#include "toolkit/files.h"
#include "toolkit/random.h"
#include "tray/tray_icon.h"

class Application {
public:
    // `random` replaces the clock-seeded random source (tests give a seeded one).
    Application(tk::Backend& backend, tk::FileSystem& files,
                std::unique_ptr<tk::RandomSource> random = nullptr);
    ~Application();

    // Everything up to and including the main window's start-up sequence.
    void Start();
    // The message loop; returns the exit code once the program has ended.
    int Run();
    // Ends the program at once: its windows are destroyed and the loop stops.
    void EndProgram();

    MainWindow& Main() { return *mainWindow_; }
    AppContext& Context() { return *context_; }
    Globals& Shared() { return globals_; }
    tk::Backend& Backend() { return backend_; }
    const std::string& RunDirectory() const { return runDirectory_; }
    int ReleaseRuns() const { return releaseRuns_; }
    // Start found a copy running in the same folder and asked it to show itself; Run then
    // returns at once, and nothing was created or written.
    bool AnotherCopyRuns() const { return anotherCopyRuns_; }

private:
    void OnMainWindowCreated();
    // A signal or the session ending asks the program to end (tk::Backend::OnEndRequest).
    void EndOnRequest(bool processEndsOnReturn);
    void ReleaseOnce();

    tk::Backend& backend_;
    tk::FileSystem& files_;
    std::string runDirectory_;
    std::unique_ptr<tk::RandomSource> random_;
    Globals globals_;
    bool globalsLive_ = false;
    int releaseRuns_ = 0;
    std::unique_ptr<MainWindow> mainWindow_;
    TrayHook tray_;
    std::unique_ptr<AppContext> context_;
    bool anotherCopyRuns_ = false;
    // Released first: a late request to show finds no window rather than a dead one.
    std::unique_ptr<tk::InstanceClaim> instanceClaim_;
};

// The program entry's work: start, run, end with exit code 0.
int RunProgram(tk::Backend& backend, tk::FileSystem& files);
