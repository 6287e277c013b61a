#pragma once
// The Win32 backend: window creation, the message loop, message boxes, extra event sources
// drained by a timer (also inside modal loops), and deferred window destruction.

#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/win32/win32_clock.h"
#include "toolkit/win32/win32_handles.h"
#include "toolkit/win32/win32_hotkeys.h"
#include "toolkit/win32/win32_key_guardian.h"
#include "toolkit/win32/win32_key_sender.h"
#include "toolkit/win32/win32_single_instance.h"
#include "toolkit/win32/win32_sound_player.h"
#include "toolkit/win32/win32_thread_priority.h"
#include "toolkit/win32/win32_tray.h"
#include "toolkit/win32/win32_window_host.h"

namespace tk::win32 {

class Win32Backend final : public Backend, private Win32WindowHost {
public:
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    std::unique_ptr<NativeWindow> CreateNativeWindow(const WindowLayout& layout,
                                                     EventSink& sink) override;
    int NativeMessageBox(const std::string& text, const std::string& caption,
                         unsigned style) override;
    void RunMessageLoop() override;
    void QuitLoop() override { quit_ = true; }
    void ProcessPendingEvents() override;
    void WaitUntilUs(std::int64_t deadlineUs) override;  // win32_event_wait.cpp
    bool HoldUntilUs(std::int64_t deadlineUs) override;  // win32_hold.cpp
    std::unique_ptr<OnTimeGuard> KeepOnTime() override {
        return std::make_unique<ThreadPriorityGuard>();
    }
    int AddEventSource(std::function<void()> drain) override;
    void RemoveEventSource(int id) override;
    void OpenExternal(const std::string& target) override;  // win32_open_external.cpp
    Clock& GetClock() override { return clock_; }
    SoundPlayer& GetSoundPlayer() override { return sound_; }
    KeySender& GetKeySender() override { return keys_; }
    GlobalHotkeys& GetHotkeys() override { return hotkeys_; }
    NotificationArea& GetNotificationArea() override { return tray_; }
    SingleInstance& GetSingleInstance() override { return instances_; }
    // The session ending (win32_backend_endings.cpp).
    void OnEndRequest(EndRequestHandler handler) override { endHandler_ = std::move(handler); }
    bool EndRequested() override { return sessionEnding_; }
    // The key guardian (win32_key_guardian_start.cpp).
    void StartKeyGuardian() override;

private:
    // For the windows (Win32WindowHost).
    void OnSessionEnding() override;
    void Adopt(HWND window) override;
    void Forget(HWND window) override;
    void DestroyLater(HWND window) override;

    // Counts the nesting of loops that dispatch messages (ours and modal ones we start).
    class Nesting {
    public:
        explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
        ~Nesting() { --depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& depth_;
    };

    struct DestroyRequest {
        HWND window;
        int depth;  // nesting when it was asked for; 0 outside any loop
    };

    static LRESULT CALLBACK PumpProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(MSG& msg);
    bool IsOurs(HWND window) const;
    bool MainWindowClosePosted() const;
    // Esc, or a mouse button pressed on a window of the program (its frame's close button
    // included), waits in the queue: the player has turned to the program.
    bool PlayerInputQueued() const;
    void DrainSources();
    void UpdateDrainTimer();
    void RunDueDestroys();

    WindowClass windowClass_;
    WindowClass pumpClass_;
    UniqueWindow pump_;  // message-only window: drain timer and deferred destruction
    UniqueTimer drainTimer_;
    std::vector<HWND> windows_;
    std::vector<DestroyRequest> destroys_;
    std::map<int, std::function<void()>> sources_;
    int nextSourceId_ = 1;
    int depth_ = 0;
    bool quit_ = false;
    Win32Clock clock_;
    WaveOutSoundPlayer sound_;  // one waveOut stream per playing clip
    EndRequestHandler endHandler_;
    bool sessionEnding_ = false;
    std::unique_ptr<KeyGuardianLink> guardian_;  // told by keys_ until keys_ has gone
    Win32KeySender keys_;
    Win32Hotkeys hotkeys_;
    Win32NotificationArea tray_;
    Win32SingleInstance instances_;
    // The timers of WaitUntilUs, one per level of waits nested in each other.
    std::vector<UniqueKernelHandle> waitTimers_;
    int waitDepth_ = 0;
    UniqueKernelHandle holdTimer_;  // the waits of HoldUntilUs
};

}  // namespace tk::win32
