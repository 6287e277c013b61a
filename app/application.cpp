#include "app/application.h"

#include "app/main_window_handlers.h"
#include "common/message_box.h"
#include "common/write_notices.h"
#include "library/library_loading.h"
#include "settings/settings.h"
#include "tray/tray_icon.h"
#include "typing/desktop_reach_notice.h"
#include "typing/digit_hotkeys.h"
#include "typing/interval_controls.h"

Application::Application(tk::Backend& backend, tk::FileSystem& files,
                         std::unique_ptr<tk::RandomSource> random)
    : backend_(backend),
      files_(files),
      random_(random ? std::move(random) : std::make_unique<tk::ClockSeededRandom>()) {}

Application::~Application() {
    if (context_) backend_.OnEndRequest(nullptr);  // the backend may outlive the program
    ReleaseOnce();
}

namespace {

// A crash-safe write takes milliseconds; a temporary file this old was left by one cut short.
constexpr int kStaleWriteFileAgeSeconds = 10 * 60;

constexpr char kUnnamableFilesNotice[] =
    "系统的代码页无法表示本程序文件名中的汉字，设置和秘籍库都无法保存：本次的改动只保留到程序"
    "退出。\n请在中文区域设置下运行本程序（Wine 中：LC_ALL=zh_CN.UTF-8 wine qingwu.exe）。";

}  // namespace

void Application::Start() {
    runDirectory_ = files_.RunDirectory();
    // A copy already running in this folder is shown instead, before anything here writes.
    tk::InstanceRequests requests;
    requests.show = [this] {
        if (mainWindow_ && mainWindow_->Window().Exists()) {
            BringWindowToFront(mainWindow_->Window());
        }
    };
    requests.press = [this](int digit) {
        if (context_) OnDigitPressRequested(*context_, digit);
    };
    instanceClaim_ = backend_.GetSingleInstance().Claim(runDirectory_, std::move(requests));
    if (!instanceClaim_) {
        anotherCopyRuns_ = true;
        return;
    }
    // Started before anything can be typed, and only by the copy that runs.
    backend_.StartKeyGuardian();
    files_.SetCurrentDirectory(runDirectory_);
    files_.RemoveStaleWriteFiles(runDirectory_, kStaleWriteFileAgeSeconds);
    InitGlobals(globals_, files_, backend_.GetHotkeys());
    globalsLive_ = true;  // from here on, every way out releases them once
    const unsigned taskbarCreated = backend_.GetNotificationArea().TaskbarCreatedMessage();
    mainWindow_ = std::make_unique<MainWindow>(backend_);
    context_ = std::make_unique<AppContext>(backend_, files_, runDirectory_, *mainWindow_,
                                            *globals_.profile, *globals_.hotkeys, *random_, tray_);
    context_->tray.record = globals_.trayIcon.get();
    context_->tray.shell = &backend_.GetNotificationArea();
    context_->tray.taskbarCreatedMessage = taskbarCreated;
    context_->endProgram = [this] { EndProgram(); };
    // Nothing the player typed is lost to a failed write: it waits for the next one.
    globals_.profile->KeepFailedWrites();
    globals_.profile->SetWriteObserver([this](const std::string& path, tk::WriteResult result) {
        context_->notices.Record(path, result);
    });
    ConnectMainWindowHandlers(*context_);
    // A code being typed stops at the next pause once the window is gone.
    mainWindow_->Window().OnDestroyed([this] { context_->ending = true; });
    backend_.OnEndRequest([this](bool processEndsOnReturn) { EndOnRequest(processEndsOnReturn); });
    OnMainWindowCreated();
}

void Application::OnMainWindowCreated() {
    AppContext& app = *context_;
    // What start-up could not do is told once it is done, in one box per trouble.
    app.notices.EnterHandler();
    const bool namesWork = files_.CanNameFiles(runDirectory_);
    if (!namesWork) app.notices.ToldForEveryFile(tk::FileError::kUnnamable);
    std::string lastLibrary = LoadGeneralOptions(app, [&app] { OnIntervalModeSelected(app); });
    ScanLibraries(app, lastLibrary);
    AppContext* a = &app;
    AddTrayIcon(app.tray, app.window.Window(), kTrayTip,
                [a](unsigned mouseMessage) { OnTrayMouse(*a, mouseMessage); });
    OnEnableClicked(app);
    RefreshTrayTip(app);
    backend_.OnDesktopReachChanged([a] { RefreshTrayTip(*a); });
    if (!namesWork) ShowMessageBox(backend_, kUnnamableFilesNotice, kButtonsOk, "");
    app.notices.LeaveHandlerAndTell(app.backend);
    // Said at start only: a later click of "启用" shows it in the icon's tip.
    const std::string refused = RefusedDigitsNotice(app);
    if (!refused.empty()) ShowMessageBox(backend_, refused, kButtonsOk, "");
    const std::string reach = DesktopReachNotice(app);
    if (!reach.empty()) ShowMessageBox(backend_, reach, kButtonsOk, "");
}

int Application::Run() {
    if (anotherCopyRuns_) return 0;
    backend_.RunMessageLoop();
    backend_.ProcessPendingEvents();  // finish destroying windows closed on the way out
    ReleaseOnce();
    return 0;
}

void Application::EndProgram() {
    if (context_) context_->ending = true;
    if (mainWindow_) mainWindow_->Window().Destroy();
    backend_.QuitLoop();
}

void Application::EndOnRequest(bool processEndsOnReturn) {
    // As OK in the exit prompt: the icon goes (unless the closed main window took it along),
    // then the program ends, also when another window kept it running.
    if (context_->tray.savedWindowProc) RemoveTrayIcon(context_->tray);
    EndProgram();
    if (processEndsOnReturn) ReleaseOnce();
}

void Application::ReleaseOnce() {
    if (!globalsLive_) return;
    globalsLive_ = false;
    backend_.OnDesktopReachChanged(nullptr);  // the tray tip goes with the globals
    ReleaseGlobals(globals_);
    ++releaseRuns_;
}

int RunProgram(tk::Backend& backend, tk::FileSystem& files) {
    Application app(backend, files);
    app.Start();
    return app.Run();
}
