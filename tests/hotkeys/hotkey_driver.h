#pragma once
// Presses keys as a user would and holds keys as another program would, so that one suite
// can check the global hotkeys of every backend.

#include <functional>
#include <memory>

#include "toolkit/backend.h"

namespace tk {
class Window;
}

class HotkeyDriver {
public:
    virtual ~HotkeyDriver() = default;

    // Presses and releases the key (a Windows virtual-key code, no modifier) the way the
    // user does, then handles events until what the press causes has been handled. May be
    // called from inside a hotkey's handler.
    virtual void Press(unsigned virtualKey) = 0;
    // The same press and release, returning before anything handles them: a key pressed
    // while the program is busy.
    virtual void Tap(unsigned virtualKey) = 0;
    // Another program makes the key (no modifier) its own hotkey, or lets it go again.
    virtual void HoldElsewhere(unsigned virtualKey) = 0;
    virtual void ReleaseElsewhere(unsigned virtualKey) = 0;
    // A window of another program takes the keyboard focus, as when the user switches to the
    // game.
    virtual void FocusOtherProgram() = 0;
    // The user clicks into a control of a window of the program: the window becomes the
    // active one and the control gets the keyboard focus (an edit box's caret at the end).
    virtual void FocusControl(tk::Window& window, int control) = 0;
    // The keypad's digits are digits only with Num Lock on.
    virtual void SetNumLock(bool on) = 0;
};

struct HotkeyBackendUnderTest {
    std::unique_ptr<tk::Backend> backend;
    std::unique_ptr<HotkeyDriver> driver;
};

// Defined once for each backend's hotkey test program.
HotkeyBackendUnderTest MakeHotkeyBackendUnderTest();

// The program's one backend, shared by all its suites.
HotkeyBackendUnderTest& SharedHotkeyBackend();

// Handles events until `done` holds or `timeoutMs` has passed; returns `done()`.
bool HandleEventsUntil(tk::Backend& backend, const std::function<bool()>& done, int timeoutMs);
