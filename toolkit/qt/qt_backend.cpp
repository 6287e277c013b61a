#include "toolkit/qt/qt_backend.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include "toolkit/qt/qt_message_box.h"
#include "toolkit/qt/qt_standard_texts.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/x11/x11_display_check.h"

namespace tk {

std::unique_ptr<Backend> CreateBackend(int argc, char** argv) {
    // Held open until Qt has connected to the display itself.
    qt::XDisplayCheck display;
    if (!display.Reachable()) return nullptr;
    return std::make_unique<qt::QtBackend>(argc, argv);
}

}  // namespace tk

namespace tk::qt {

namespace {

constexpr int kDrainIntervalMs = 10;

}  // namespace

QtBackend::QtBackend(int argc, char** argv) {
    // Qt would take options such as -reverse or -qwindowtitle from the command line; the
    // program reads none of them, so Qt sees the program's name alone (tests choose Qt's
    // platform through QT_QPA_PLATFORM).
    args_.emplace_back(argc > 0 && argv[0] ? argv[0] : "qingwu");
    for (std::string& arg : args_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(args_.size());
    // One QApplication per process: a second backend shares the first one's.
    if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc_, argv_.data());
    QApplication::setQuitOnLastWindowClosed(false);  // the program decides when it ends
    QApplication::setFont(ControlFont(FontStyle::Normal));
    qtTexts_ = InstallChineseQtTexts();
    drainTimer_ = std::make_unique<QTimer>();
    drainTimer_->setInterval(kDrainIntervalMs);
    QObject::connect(drainTimer_.get(), &QTimer::timeout, [this] { RunDrains(); });
    ChooseKeySender();  // qt_key_sender_choice.cpp
}

QtBackend::~QtBackend() {
    // Windows closed earlier wait for deletion; delete them while Qt is still whole.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<NativeWindow> QtBackend::CreateNativeWindow(const WindowLayout& layout,
                                                            EventSink& sink) {
    WindowRegistry& registry = *this;
    return std::make_unique<QtWindow>(layout, sink, registry);
}

int QtBackend::NativeMessageBox(const std::string& text, const std::string& caption,
                                unsigned style) {
    Waiting waiting(*this);
    return ShowNativeMessageBox(text, caption, style,
                                [this](QWidget& box) { activation_.ActivateShown(box); });
}

void QtBackend::RunMessageLoop() {
    if (quitPending_) {
        quitPending_ = false;
        return;
    }
    if (windows_.empty()) return;
    if (portalKeys_) portalKeys_->Open();
    QEventLoop loop;
    loops_.push_back(&loop);
    {
        Waiting waiting(*this);
        loop.exec();
    }
    loops_.pop_back();
}

void QtBackend::QuitLoop() {
    if (loops_.empty()) {
        quitPending_ = true;  // the next loop ends at once, as a posted quit message would
        return;
    }
    loops_.back()->quit();
}

void QtBackend::WindowOpened(QtWindow& window) {
    windows_[&window] = window.NativeHandle();
}

void QtBackend::WindowGone(QtWindow& window) {
    auto found = windows_.find(&window);
    if (found == windows_.end()) return;
    hotkeys_.ReleaseWindow(found->second);
    windows_.erase(found);
    if (!windows_.empty()) return;
    for (QEventLoop* loop : loops_) loop->quit();
}

void QtBackend::DeliverMessage(std::uintptr_t window, unsigned message, std::uintptr_t wParam,
                               std::intptr_t lParam) {
    for (const auto& [qtWindow, handle] : windows_) {
        if (handle == window) {
            qtWindow->SendMessage(message, wParam, lParam);
            return;
        }
    }
}

void QtBackend::ProcessPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    RunDrains();
    DeliverEndRequest();  // also where the loop's watcher of the signals does not run
}

int QtBackend::AddEventSource(std::function<void()> drain) {
    int id = nextDrainId_++;
    drains_.emplace(id, std::move(drain));
    UpdateDrainTimer();
    return id;
}

void QtBackend::RemoveEventSource(int id) {
    drains_.erase(id);
    UpdateDrainTimer();
}

// Polling only while something waits and there is something to drain: an idle program
// without sources wakes up for nothing.
void QtBackend::UpdateDrainTimer() {
    bool wanted = waiting_ > 0 && !drains_.empty();
    if (wanted && !drainTimer_->isActive()) {
        drainTimer_->start();
    } else if (!wanted && drainTimer_->isActive()) {
        drainTimer_->stop();
    }
}

void QtBackend::RunDrains() {
    std::vector<int> ids;
    for (const auto& entry : drains_) ids.push_back(entry.first);
    for (int id : ids) {
        auto found = drains_.find(id);
        if (found == drains_.end()) continue;         // removed by an earlier drain
        std::function<void()> drain = found->second;  // a drain may remove itself
        drain();
    }
}

QtBackend::Waiting::Waiting(QtBackend& backend) : backend_(backend) {
    ++backend_.waiting_;
    backend_.UpdateDrainTimer();
}

QtBackend::Waiting::~Waiting() {
    --backend_.waiting_;
    backend_.UpdateDrainTimer();
}

}  // namespace tk::qt
