#pragma once
// Global hotkeys on X11: passive grabs of keys on the root window, made on the program's shared
// X connection, apart from Qt's. A press arrives there and is read as the connection is read
// (no wake-ups while idle). Reading only reads: each press is handed to its handler from a
// queued call, and by any pass over pending events before that, so that a handler which waits
// for events (a letter pause) runs outside the connection's callback and the connection keeps
// waking the program for the next press meanwhile (Qt does not re-run a socket notifier from a
// loop nested in its own callback).

#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/hotkeys.h"
#include "toolkit/x11/x11_connection.h"
#include "toolkit/x11/x11_fresh_presses.h"

struct _XDisplay;
union _XEvent;

namespace tk::qt {

class X11Hotkeys final : public GlobalHotkeys {
public:
    // Hands a native message to the chain of a window of the program, if it still exists.
    using Deliver = std::function<void(std::uintptr_t window, unsigned message,
                                       std::uintptr_t wParam, std::intptr_t lParam)>;

    // Uses the connection from the first registration on; without one (another Qt platform,
    // no display) every key is refused.
    X11Hotkeys(Backend& backend, X11Connection& connection, Deliver deliver);
    ~X11Hotkeys() override;
    X11Hotkeys(const X11Hotkeys&) = delete;
    X11Hotkeys& operator=(const X11Hotkeys&) = delete;

    bool Register(std::uintptr_t window, int id, unsigned modifiers, unsigned virtualKey) override;
    void Unregister(std::uintptr_t window, int id) override;
    void ReleaseWindow(std::uintptr_t window);  // a destroyed window's hotkeys go with it
    // A hotkey's press makes the whole keyboard ours until that press is read. Called before
    // each synthetic key: gives such a keyboard back, so that the key reaches the focused
    // window even when a digit went down during a hold, while no events are read.
    void LetGoOfKeyboard();

private:
    struct Hotkey {
        std::uintptr_t window = 0;
        int id = 0;
        unsigned modifiers = 0;  // Windows MOD_* flags
        unsigned virtualKey = 0;
        unsigned xModifiers = 0;
        unsigned keycode = 0;           // 0 while the key is not grabbed
        std::vector<unsigned> grabbed;  // every modifier state grabbed with the keycode
    };

    bool Connect();
    bool Grab(Hotkey& hotkey);  // every lock variant or none
    void Ungrab(Hotkey& hotkey);
    void Remove(std::uintptr_t window, int id);
    void Handle(_XEvent& event);
    void OnPress(_XEvent& press);
    void OnMappingChanged();
    void DrainSoon();
    void HandOn(std::function<void()> delivery);
    void DeliverHandedOn();

    Backend& backend_;
    Deliver deliver_;
    X11Connection& connection_;
    _XDisplay* display_ = nullptr;  // set once connected
    int listener_ = 0;
    QObject queued_;  // drops the calls queued for this object when it goes
    std::unique_ptr<X11FreshPresses> freshPresses_;
    unsigned long root_ = 0;
    unsigned numLockMask_ = 0;
    std::vector<Hotkey> hotkeys_;
    // Presses read and not yet delivered, in the order they came, and the event source that
    // delivers them in a pass (0 while there are none).
    std::deque<std::function<void()>> handedOn_;
    int handOnSource_ = 0;
};

}  // namespace tk::qt
