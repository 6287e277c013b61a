#include "app/application.h"

#include "app/main_window_handlers.h"
#include "library/library_files.h"
#include "profile/settings.h"
#include "typing/digit_hotkeys.h"

Application::Application(tk::Backend& backend, tk::FileSystem& files)
    : backend_(backend), files_(files) {}

Application::~Application() {
    ReleaseOnce();
}

void Application::Start() {
    runDirectory_ = files_.RunDirectory();
    files_.SetCurrentDirectory(runDirectory_);
    InitGlobals(globals_, files_);
    globalsLive_ = true;  // from here on, every way out releases them once
    mainWindow_ = std::make_unique<MainWindow>(backend_);
    context_ = std::make_unique<AppContext>(backend_, files_, runDirectory_, *mainWindow_,
                                            *globals_.profile);
    ConnectMainWindowHandlers(*context_);
    OnMainWindowCreated();
}

void Application::OnMainWindowCreated() {
    AppContext& app = *context_;
    std::string lastLibrary = LoadGeneralOptions(app);
    ScanLibraries(app, lastLibrary);
    // The notification icon comes here, before the hotkeys.
    OnEnableClicked(app);
}

int Application::Run() {
    backend_.RunMessageLoop();
    backend_.ProcessPendingEvents();  // finish destroying windows closed on the way out
    ReleaseOnce();
    return 0;
}

void Application::EndProgram() {
    if (mainWindow_) mainWindow_->Window().Destroy();
    backend_.QuitLoop();
}

void Application::ReleaseOnce() {
    if (!globalsLive_) return;
    globalsLive_ = false;
    ReleaseGlobals(globals_);
    ++releaseRuns_;
}

int RunProgram(tk::Backend& backend, tk::FileSystem& files) {
    Application app(backend, files);
    app.Start();
    return app.Run();
}
