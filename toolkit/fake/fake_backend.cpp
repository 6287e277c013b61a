#include "toolkit/fake/fake_backend.h"

#include <algorithm>
#include <stdexcept>

namespace tk {

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr unsigned kButtonBits = 0x0F;
// A loop with nothing left to do would wait forever on a real desktop; in a test that is
// a fault to report, not to hang on.
constexpr int kMaxIdleLoopTurns = 1000000;
constexpr int kLoopTurnMs = 10;

}  // namespace

FakeBackend::FakeBackend() {
    keys_.CountGuardsFrom(&onTimeGuards_);
    hotkeys_.SetPassToOwnFocus([this](unsigned virtualKey, unsigned modifiers) {
        return PassToOwnFocus(virtualKey, modifiers);
    });
}

std::unique_ptr<NativeWindow> FakeBackend::CreateNativeWindow(const WindowLayout& layout,
                                                              EventSink& sink) {
    FakeWindowHost& host = *this;
    auto window = std::make_unique<FakeWindow>(host, layout, sink);
    windows_.push_back(window.get());
    Activated(window.get());  // shown, as a new window is, and so active
    return window;
}

int FakeBackend::NativeMessageBox(const std::string& text, const std::string& caption,
                                  unsigned style) {
    FakeMessageBox box{text, caption, style};
    boxes_.push_back(box);
    // A box opened by the program while it has the keyboard focus takes it; closed, it gives
    // it back to where it was, unless the user moved it meanwhile.
    const FocusPlace focusBefore = focus_;
    if (focus_ != FocusPlace::OtherProgram) focus_ = FocusPlace::MessageBox;
    DrainSources();  // events keep arriving while a box is open
    // A request to end handled meanwhile closes the box before the user answers.
    const bool endedBefore = endDelivered_;
    DeliverEndRequest();
    int result = 0;
    if (!endedBefore && endDelivered_) {
        result = (style & kButtonBits) == 0 ? kIdOk : kIdCancel;
    } else if (answers_.empty()) {
        ++unanswered_;
        result = (style & kButtonBits) == 1 ? kIdCancel : kIdOk;
    } else {
        BoxAnswer answer = std::move(answers_.front());
        answers_.pop_front();
        result = answer(box);
    }
    if (focusBefore != FocusPlace::OtherProgram && focus_ == FocusPlace::MessageBox) {
        // active_ still names the window that had it, unless that window went meanwhile.
        bool windowGone = focusBefore == FocusPlace::Window && !active_;
        focus_ = windowGone ? FocusPlace::OtherProgram : focusBefore;
    }
    return result;
}

void FakeBackend::RunMessageLoop() {
    ++loopRuns_;
    quit_ = false;
    for (int turn = 0; turn < kMaxIdleLoopTurns; ++turn) {
        ProcessPendingEvents();
        if (quit_ || LiveWindows().empty()) {
            // As with a posted quit message, what was queued before it still happens.
            RunDueDestroys();
            quit_ = false;
            return;
        }
        clock_.Advance(kLoopTurnMs);
    }
    throw std::runtime_error("message loop has nothing left to do and would wait forever");
}

void FakeBackend::ProcessPendingEvents() {
    ++eventPasses_;
    if (passHook_) passHook_();
    RunDueDestroys();
    DeliverEndRequest();
    DrainSources();
}

void FakeBackend::RequestEndAt(std::int64_t atMs, bool processEndsOnReturn) {
    endRequestAtMs_ = atMs;
    endEndsProcess_ = processEndsOnReturn;
}

bool FakeBackend::EndRequested() {
    return endRequestAtMs_ && clock_.NowMs() >= *endRequestAtMs_;
}

bool FakeBackend::HoldUntilUs(std::int64_t deadlineUs) {
    if (endRequestAtMs_ && *endRequestAtMs_ * 1000 <= deadlineUs) {
        // The request wakes the hold the moment it arrives.
        clock_.SleepUntilMs(*endRequestAtMs_);
        return false;
    }
    // So does the player's turn to the program; it is handled by the next pass.
    for (const auto& [atMs, scheduled] : scheduledInput_) {
        if (atMs * 1000 > deadlineUs) break;
        if (!scheduled.turnsToProgram) continue;
        clock_.SleepUntilMs(atMs);
        return false;
    }
    clock_.SleepUntilUs(deadlineUs);
    return true;
}

void FakeBackend::DeliverEndRequest() {
    if (endDelivered_ || !EndRequested() || !endHandler_) return;
    endDelivered_ = true;
    EndRequestHandler handler = endHandler_;
    handler(endEndsProcess_);
    if (endEndsProcess_) throw FakeProcessExit{0};
}

void FakeBackend::WaitUntilUs(std::int64_t deadlineUs) {
    const std::int64_t deadlineMs = deadlineUs / 1000 + (deadlineUs % 1000 > 0 ? 1 : 0);
    // What was pending when the wait began, and each input as it arrives before the deadline,
    // is handled at once; input due at the deadline itself waits for the next pass.
    hotkeys_.DeliverQueued();
    DeliverDueInput();
    while (!scheduledInput_.empty() && scheduledInput_.begin()->first < deadlineMs) {
        const std::int64_t atMs = scheduledInput_.begin()->first;
        if (atMs > clock_.NowMs()) clock_.Advance(atMs - clock_.NowMs());
        DeliverDueInput();
    }
    if (deadlineMs > clock_.NowMs()) clock_.Advance(deadlineMs - clock_.NowMs());
}

void FakeBackend::ScheduleInput(std::int64_t atMs, std::function<void()> input,
                                bool turnsToProgram) {
    scheduledInput_.emplace(atMs, ScheduledInput{std::move(input), turnsToProgram});
}

void FakeBackend::DeliverDueInput() {
    // One at a time: an input's handler may wait and take the next one itself.
    while (!scheduledInput_.empty() && scheduledInput_.begin()->first <= clock_.NowMs()) {
        std::function<void()> input = std::move(scheduledInput_.begin()->second.input);
        scheduledInput_.erase(scheduledInput_.begin());
        input();
    }
}

int FakeBackend::AddEventSource(std::function<void()> drain) {
    int id = nextSourceId_++;
    sources_[id] = std::move(drain);
    return id;
}

void FakeBackend::DrainSources() {
    hotkeys_.DeliverQueued();
    DeliverDueInput();
    // A drain may add or remove sources: iterate over a snapshot of the ids.
    std::vector<int> ids;
    for (const auto& [id, drain] : sources_) ids.push_back(id);
    for (int id : ids) {
        auto it = sources_.find(id);
        if (it == sources_.end()) continue;
        std::function<void()> drain = it->second;
        drain();
    }
}

void FakeBackend::AnswerNextMessageBox(int buttonId) {
    answers_.push_back([buttonId](const FakeMessageBox&) { return buttonId; });
}

void FakeBackend::AnswerNextMessageBox(BoxAnswer answer) {
    answers_.push_back(std::move(answer));
}

FakeWindow* FakeBackend::FindWindow(const std::string& layoutName) const {
    for (FakeWindow* w : windows_) {
        if (w->Alive() && w->Layout().name == layoutName) return w;
    }
    return nullptr;
}

std::vector<FakeWindow*> FakeBackend::LiveWindows() const {
    std::vector<FakeWindow*> live;
    for (FakeWindow* w : windows_) {
        if (w->Alive()) live.push_back(w);
    }
    return live;
}

void FakeBackend::FocusOtherProgram() {
    focus_ = FocusPlace::OtherProgram;
    active_ = nullptr;
}

void FakeBackend::SetClipboardText(const std::string& gbk) {
    clipboard_ = HeldAsUtf8(gbk);
}

void FakeBackend::Activated(FakeWindow* window) {
    if (!window->Alive()) return;
    focus_ = FocusPlace::Window;
    active_ = window;
}

void FakeBackend::Deactivated(FakeWindow* window) {
    if (active_ != window) return;
    active_ = nullptr;
    if (focus_ == FocusPlace::Window) focus_ = FocusPlace::OtherProgram;
}

// A hotkey's key pressed while the program has the keyboard focus is an ordinary key there.
bool FakeBackend::PassToOwnFocus(unsigned virtualKey, unsigned modifiers) {
    switch (focus_) {
        case FocusPlace::OtherProgram:
            return false;
        case FocusPlace::MessageBox:
            return true;  // its buttons take no characters
        case FocusPlace::Window:
            if (active_) active_->TypeVirtualKey(virtualKey, modifiers);
            return true;
    }
    return false;
}

void FakeBackend::WindowDestroyed(FakeWindow* window) {
    Deactivated(window);
    hotkeys_.ReleaseWindow(window->NativeHandle());
}

void FakeBackend::Forget(FakeWindow* window) {
    Deactivated(window);
    hotkeys_.ReleaseWindow(window->NativeHandle());
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    destroyQueue_.erase(std::remove(destroyQueue_.begin(), destroyQueue_.end(), window),
                        destroyQueue_.end());
}

void FakeBackend::ScheduleDestroy(FakeWindow* window) {
    destroyQueue_.push_back(window);
}

void FakeBackend::RunDueDestroys() {
    std::vector<FakeWindow*> due;
    due.swap(destroyQueue_);
    for (FakeWindow* w : due) w->DestroyNow();
}

std::unique_ptr<Backend> CreateBackend(int, char**) {
    return std::make_unique<FakeBackend>();
}

}  // namespace tk
