#pragma once
// The services of one backend (Win32, Qt or the in-memory fake) for the whole process.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/hotkeys.h"
#include "toolkit/key_sender.h"
#include "toolkit/layout.h"
#include "toolkit/native_window.h"
#include "toolkit/single_instance.h"
#include "toolkit/tray.h"

namespace tk {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowMs() = 0;  // monotonic milliseconds
    // Blocks the calling thread; window events are NOT handled meanwhile.
    virtual void SleepMs(int ms) = 0;
    // Sleeps until NowMs() reaches deadlineMs (not at all when it already has), so that a
    // run of steps scheduled against one start does not drift by the time spent between them.
    virtual void SleepUntilMs(std::int64_t deadlineMs) {
        std::int64_t left = deadlineMs - NowMs();
        if (left > 0) SleepMs(static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
    }
    // Microseconds on the same time line as NowMs, for timing finer than a millisecond (a
    // key held from the moment it went down, not from the millisecond it went down in).
    virtual std::int64_t NowUs() { return NowMs() * 1000; }
    // Sleeps until NowUs() reaches deadlineUs; window events are NOT handled meanwhile.
    virtual void SleepUntilUs(std::int64_t deadlineUs) {
        SleepUntilMs(deadlineUs / 1000 + (deadlineUs % 1000 > 0 ? 1 : 0));
    }
};

// While it lives, the calling thread is kept on time as far as an ordinary user may ask the
// system for it (its timer slack, its priority): for the length of one code being typed.
class OnTimeGuard {
public:
    virtual ~OnTimeGuard() = default;
};

// Plays complete RIFF WAVE images from memory; returns at once, clips may overlap, and a
// clip that cannot be played is silently skipped.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const std::string& wavImage) = 0;
};

// Which windows the digit hotkeys and the typed keys reach. Everywhere on Windows and on an X
// desktop; in a Wayland session the hotkeys are X grabs, seen only while an X window
// (XWayland) has the focus, and the keys reach native Wayland windows only where the
// compositor lends the program a virtual keyboard or the player has allowed the desktop's
// remote interaction (the RemoteDesktop portal) for this run.
struct DesktopReach {
    bool waylandSession = false;
    bool keysReachNativeWindows = true;
    bool throughPortal = false;  // that reach is the portal's
};

class Backend {
public:
    virtual ~Backend() = default;

    // Creates the window with all its controls, centred on the screen and shown.
    virtual std::unique_ptr<NativeWindow> CreateNativeWindow(const WindowLayout& layout,
                                                             EventSink& sink) = 0;

    // A native message box with no owner window. `style` is the Win32 style word
    // (MB_OKCANCEL, MB_ICONEXCLAMATION, MB_SYSTEMMODAL, ...). Returns the Win32 button id
    // (IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7). Window events,
    // and every extra event source, keep being handled while it is open.
    virtual int NativeMessageBox(const std::string& text, const std::string& caption,
                                 unsigned style) = 0;

    // Runs until QuitLoop is called or the last window of the program is gone.
    virtual void RunMessageLoop() = 0;
    virtual void QuitLoop() = 0;

    // Handles every pending event, the extra sources included, then returns.
    virtual void ProcessPendingEvents() = 0;

    // Waits until the clock's NowUs() reaches deadlineUs, handling events as they arrive
    // meanwhile (a hotkey pressed during the wait is answered at once, not at the next pass),
    // and returns at the deadline: events that come in the last moments before it (up to a
    // couple of milliseconds, the backend's margin) wait for the next pass, so that handling
    // them cannot make what follows the wait late. Returns at once for a deadline passed.
    virtual void WaitUntilUs(std::int64_t deadlineUs) = 0;

    // Keeps the calling thread on time until the guard is destroyed (see OnTimeGuard).
    virtual std::unique_ptr<OnTimeGuard> KeepOnTime() = 0;

    // Events that arrive outside the toolkit's own queue (e.g. the global hotkey
    // connection) are drained by `drain` whenever pending events are handled, and every
    // ~10 ms while the loop or a message box waits. Returns an id for RemoveEventSource.
    virtual int AddEventSource(std::function<void()> drain) = 0;
    virtual void RemoveEventSource(int id) = 0;

    // Hands a web or mail address (ASCII, non-ASCII percent-encoded) to the system's handler
    // for its kind, as a click on a link does; returns at once. A target that cannot be
    // opened is dropped silently. Which targets may be opened is the caller's decision.
    virtual void OpenExternal(const std::string& target) = 0;

    virtual Clock& GetClock() = 0;
    virtual SoundPlayer& GetSoundPlayer() = 0;
    virtual KeySender& GetKeySender() = 0;
    virtual GlobalHotkeys& GetHotkeys() = 0;
    virtual NotificationArea& GetNotificationArea() = 0;
    virtual SingleInstance& GetSingleInstance() = 0;
    virtual DesktopReach GetDesktopReach() { return {}; }
    // Run from the loop whenever GetDesktopReach changes after start (the desktop granted or
    // withdrew the program's keyboard).
    virtual void OnDesktopReachChanged(std::function<void()> changed) {
        static_cast<void>(changed);
    }

    // ---- Requests from outside to end the program ----
    // A termination signal (SIGTERM, SIGINT, SIGHUP) on Linux, the session ending
    // (WM_ENDSESSION) on Windows. The handler runs from the event loop like any other
    // handler, never inside a hold, and ends the program. `processEndsOnReturn` says that the
    // system ends the process as soon as the handler returns: nothing may be left to do after
    // it; the backend then ends the process with exit code 0 itself. Until a handler is set,
    // such requests end the process the system's way.
    using EndRequestHandler = std::function<void(bool processEndsOnReturn)>;
    virtual void OnEndRequest(EndRequestHandler handler) { static_cast<void>(handler); }
    // True from the moment a request arrives, also before its handler has run.
    virtual bool EndRequested() { return false; }
    // A key's hold: blocks until the clock's NowUs reaches deadlineUs and handles no event
    // meanwhile, as Clock::SleepUntilUs does, but returns at once when a request to end
    // arrives. Returns false when a request cut it short (or had come before).
    virtual bool HoldUntilUs(std::int64_t deadlineUs) {
        GetClock().SleepUntilUs(deadlineUs);
        return !EndRequested();
    }

    // Starts the key guardian (toolkit/key_guardian.h), or takes the one prepared at the
    // program's start, and has the key sender tell it about every key and every keycode it
    // lends. Without a guardian the program runs on as before.
    virtual void StartKeyGuardian() {}
};

// Defined once by each backend folder; the program entry calls it. Null when the backend
// cannot reach the window system (no X display); it has then said why on standard error.
std::unique_ptr<Backend> CreateBackend(int argc, char** argv);

}  // namespace tk
