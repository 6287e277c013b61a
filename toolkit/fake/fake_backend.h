#pragma once
// The headless backend: windows in memory, a virtual clock, scripted message boxes, and a
// record of everything the program showed.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/fake/fake_hotkeys.h"
#include "toolkit/fake/fake_single_instance.h"
#include "toolkit/fake/fake_tray.h"
#include "toolkit/fake/fake_window.h"
#include "toolkit/fake/fake_window_host.h"
#include "toolkit/fake/recording_key_sender.h"

namespace tk {

// A clock that only moves when the program sleeps or a test advances it.
class VirtualClock final : public Clock {
public:
    std::int64_t NowMs() override { return nowMs_; }
    void SleepMs(int ms) override { nowMs_ += ms < 0 ? 0 : ms; }
    void Advance(std::int64_t ms) { nowMs_ += ms; }

private:
    std::int64_t nowMs_ = 0;
};

class RecordingSoundPlayer final : public SoundPlayer {
public:
    RecordingSoundPlayer() = default;
    explicit RecordingSoundPlayer(Clock& clock) : clock_(&clock) {}
    void Play(const std::string& wavImage) override {
        played.push_back(wavImage);
        playedAtMs.push_back(clock_ ? clock_->NowMs() : 0);
    }
    std::vector<std::string> played;
    std::vector<std::int64_t> playedAtMs;  // when each clip was started, on the clock given

private:
    Clock* clock_ = nullptr;
};

// A guard that only counts: the fake has no thread to keep on time.
class CountingOnTimeGuard final : public OnTimeGuard {
public:
    explicit CountingOnTimeGuard(int& live) : live_(live) { ++live_; }
    ~CountingOnTimeGuard() override { --live_; }
    CountingOnTimeGuard(const CountingOnTimeGuard&) = delete;
    CountingOnTimeGuard& operator=(const CountingOnTimeGuard&) = delete;

private:
    int& live_;
};

struct FakeMessageBox {
    std::string text;
    std::string caption;
    unsigned style = 0;
};

class FakeBackend final : public Backend, private FakeWindowHost {
public:
    // Answers the next message box. The function runs while the box is "open" (it may act
    // as the user meanwhile) and returns the Win32 button id.
    using BoxAnswer = std::function<int(const FakeMessageBox&)>;

    FakeBackend();

    std::unique_ptr<NativeWindow> CreateNativeWindow(const WindowLayout& layout,
                                                     EventSink& sink) override;
    int NativeMessageBox(const std::string& text, const std::string& caption,
                         unsigned style) override;
    void RunMessageLoop() override;
    void QuitLoop() override { quit_ = true; }
    void ProcessPendingEvents() override;
    void WaitUntilUs(std::int64_t deadlineUs) override;
    std::unique_ptr<OnTimeGuard> KeepOnTime() override {
        return std::make_unique<CountingOnTimeGuard>(onTimeGuards_);
    }
    int AddEventSource(std::function<void()> drain) override;
    void RemoveEventSource(int id) override { sources_.erase(id); }
    void OpenExternal(const std::string& target) override { openedTargets_.push_back(target); }
    Clock& GetClock() override { return clock_; }
    SoundPlayer& GetSoundPlayer() override { return sound_; }
    KeySender& GetKeySender() override { return keys_; }
    GlobalHotkeys& GetHotkeys() override { return hotkeys_; }
    NotificationArea& GetNotificationArea() override { return tray_; }
    SingleInstance& GetSingleInstance() override { return instances_; }
    DesktopReach GetDesktopReach() override { return reach_; }
    void OnEndRequest(EndRequestHandler handler) override { endHandler_ = std::move(handler); }
    bool EndRequested() override;
    bool HoldUntilUs(std::int64_t deadlineUs) override;
    void StartKeyGuardian() override { ++keyGuardianStarts_; }

    // ---- For tests ----
    // A request to end the program arrives at virtual time `atMs` (a signal; with
    // `processEndsOnReturn`, the Windows session ending). A hold running then is cut short at
    // that moment, and the handler runs when events are next handled. When the process ends
    // on return, the handler is followed by a thrown FakeProcessExit, as nothing after it
    // would run on a real system.
    void RequestEndAt(std::int64_t atMs, bool processEndsOnReturn = false);
    int KeyGuardianStarts() const { return keyGuardianStarts_; }
    void AnswerNextMessageBox(int buttonId);
    void AnswerNextMessageBox(BoxAnswer answer);
    const std::vector<FakeMessageBox>& MessageBoxes() const { return boxes_; }
    // Every address handed to the system's handler, in order.
    const std::vector<std::string>& OpenedTargets() const { return openedTargets_; }
    // Boxes that came with no answer scripted; they were answered with OK (or Cancel).
    int UnansweredMessageBoxes() const { return unanswered_; }
    FakeWindow* FindWindow(const std::string& layoutName) const;
    std::vector<FakeWindow*> LiveWindows() const;
    VirtualClock& VirtualTime() { return clock_; }
    RecordingSoundPlayer& Sounds() { return sound_; }
    RecordingKeySender& Keys() { return keys_; }
    FakeHotkeys& Hotkeys() { return hotkeys_; }
    FakeNotificationArea& Tray() { return tray_; }
    // The user presses a key. While another program has the keyboard focus, a hotkey that
    // catches it sends WM_HOTKEY with its id to its window's procedure chain at once. While a
    // window of the program has it, the key is typed into that window's focused control
    // instead (a message box of the program takes it without effect). False when no hotkey
    // fired.
    bool PressHotkey(unsigned virtualKey, unsigned modifiers = 0) {
        return hotkeys_.Press(virtualKey, modifiers);
    }
    // Where the keyboard focus is. A new window, a window shown or restored, and a window
    // the user acts on become active; a window hidden, minimised or destroyed hands the
    // focus to another program. A message box opened while the program has the focus takes
    // it until it closes.
    bool ProgramHasFocus() const { return focus_ != FocusPlace::OtherProgram; }
    // The active window of the program, or null (another program or a message box has it).
    FakeWindow* ActiveWindow() const { return focus_ == FocusPlace::Window ? active_ : nullptr; }
    // The user switches to another program, such as the game.
    void FocusOtherProgram();
    int LoopRuns() const { return loopRuns_; }
    // The user acts at virtual time atMs (presses a key, clicks): `input` runs as soon as the
    // program handles events at or after that time: in a pass, in a wait (at that very time,
    // as a real wait wakes for input) or in the loop; never during a sleep. Input that
    // `turnsToProgram` (Esc typed into the program, a click on one of its windows or its tray
    // icon) also ends a key's hold that it finds running or that starts while it waits, as the
    // real holds look out for it.
    void ScheduleInput(std::int64_t atMs, std::function<void()> input,
                       bool turnsToProgram = false);
    // Runs at the start of every pass over pending events (ProcessPendingEvents), e.g. to
    // make the pass take time by advancing the clock.
    void SetEventPassHook(std::function<void()> hook) { passHook_ = std::move(hook); }
    int EventPasses() const { return eventPasses_; }
    // How many guards from KeepOnTime are alive.
    int OnTimeGuards() const { return onTimeGuards_; }
    // The desktop the program finds at its start (an X or Windows desktop by default).
    void SetDesktopReach(DesktopReach reach) { reach_ = reach; }
    void SetClipboardText(const std::string& gbk);
    void SetClipboardUtf8(const std::string& utf8) { clipboard_ = utf8; }
    const std::string& ClipboardUtf8() const override { return clipboard_; }

private:
    // For the windows (FakeWindowHost).
    void Activated(FakeWindow* window) override;
    void Deactivated(FakeWindow* window) override;
    void Forget(FakeWindow* window) override;
    void ScheduleDestroy(FakeWindow* window) override;
    void WindowDestroyed(FakeWindow* window) override;

    enum class FocusPlace { OtherProgram, Window, MessageBox };

    void RunDueDestroys();
    void DrainSources();
    void DeliverDueInput();
    bool PassToOwnFocus(unsigned virtualKey, unsigned modifiers);
    void DeliverEndRequest();

    VirtualClock clock_;
    RecordingSoundPlayer sound_{clock_};
    RecordingKeySender keys_{clock_};
    FakeHotkeys hotkeys_{[this](std::uintptr_t window, unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) {
        for (FakeWindow* w : LiveWindows()) {
            if (w->NativeHandle() != window) continue;
            w->SendMessage(message, wParam, lParam);
            return;  // the handler may have destroyed other windows meanwhile
        }
    }};
    FakeNotificationArea tray_{[this](std::uintptr_t window, unsigned message,
                                      std::uintptr_t wParam, std::intptr_t lParam) {
        for (FakeWindow* w : LiveWindows()) {
            if (window == 0 || w->NativeHandle() == window) w->SendMessage(message, wParam, lParam);
        }
    }};
    // A request of another copy comes as input does, when the program next handles events.
    FakeSingleInstance instances_{[this](std::function<void()> request) {
        ScheduleInput(clock_.NowMs(), std::move(request));
    }};
    std::vector<FakeWindow*> windows_;
    std::vector<FakeWindow*> destroyQueue_;
    std::map<int, std::function<void()>> sources_;
    int nextSourceId_ = 1;
    std::deque<BoxAnswer> answers_;
    std::vector<FakeMessageBox> boxes_;
    std::vector<std::string> openedTargets_;
    int unanswered_ = 0;
    std::string clipboard_;  // UTF-8, as the system's clipboard holds any character
    FocusPlace focus_ = FocusPlace::OtherProgram;
    FakeWindow* active_ = nullptr;  // has the focus, or had it before a message box took it
    bool quit_ = false;
    int loopRuns_ = 0;
    struct ScheduledInput {
        std::function<void()> input;
        bool turnsToProgram = false;
    };
    std::multimap<std::int64_t, ScheduledInput> scheduledInput_;  // by time, then order
    std::function<void()> passHook_;
    int eventPasses_ = 0;
    int onTimeGuards_ = 0;
    DesktopReach reach_;
    EndRequestHandler endHandler_;
    std::optional<std::int64_t> endRequestAtMs_;
    bool endEndsProcess_ = false;
    bool endDelivered_ = false;
    int keyGuardianStarts_ = 0;
};

// Thrown where a real backend ends the process from under the program.
struct FakeProcessExit {
    int exitCode = 0;
};

}  // namespace tk
