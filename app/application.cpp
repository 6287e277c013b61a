#include "app/application.h"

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
    OnMainWindowCreated();
}

void Application::OnMainWindowCreated() {
    // The start-up sequence. Its steps arrive with the features that own them: the stored
    // options, the library scan, the notification icon and the digit hotkeys.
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
