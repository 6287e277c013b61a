#include "toolkit/x11/x11_hotkeys.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWindow>
#include <algorithm>

#include "toolkit/native_messages.h"
// Xlib last: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "toolkit/posix/virtual_keysyms.h"
#include "toolkit/x11/x11_error_trap.h"
#include "toolkit/x11/x11_own_focus.h"

namespace tk::qt {

namespace {

constexpr unsigned kFirstKeypadDigit = 96;  // VK_NUMPAD0
constexpr unsigned kModifierBits =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

bool IsKeypadDigit(unsigned virtualKey) {
    return virtualKey >= kFirstKeypadDigit && virtualKey < kFirstKeypadDigit + 10;
}

// Windows modifier flags as X modifier bits; false for a flag X has no bit for.
bool ToXModifiers(unsigned modifiers, unsigned& x) {
    x = 0;
    if (modifiers & kHotkeyAlt) x |= Mod1Mask;
    if (modifiers & kHotkeyControl) x |= ControlMask;
    if (modifiers & kHotkeyShift) x |= ShiftMask;
    if (modifiers & kHotkeyWin) x |= Mod4Mask;
    return (modifiers & ~(kHotkeyAlt | kHotkeyControl | kHotkeyShift | kHotkeyWin)) == 0;
}

struct ModifierMapFreer {
    void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};

// The modifier bit that Num Lock sets (Mod2 on most layouts); 0 when no modifier has it.
unsigned NumLockMask(Display* display) {
    KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    std::unique_ptr<XModifierKeymap, ModifierMapFreer> map(XGetModifierMapping(display));
    if (!map || numLock == 0) return 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock) {
                return 1u << modifier;
            }
        }
    }
    return 0;
}

}  // namespace

X11Hotkeys::X11Hotkeys(Backend& backend, X11Connection& connection, Deliver deliver)
    : backend_(backend), deliver_(std::move(deliver)), connection_(connection) {}

X11Hotkeys::~X11Hotkeys() {
    if (handOnSource_ != 0) backend_.RemoveEventSource(handOnSource_);
    if (!display_) return;
    // The connection outlives the hotkeys: their grabs go now.
    connection_.Forget(listener_);
    for (Hotkey& hotkey : hotkeys_) Ungrab(hotkey);
    XFlush(display_);
}

bool X11Hotkeys::Connect() {
    if (display_) return true;
    Display* display = connection_.Display();
    if (!display) return false;
    display_ = display;
    root_ = DefaultRootWindow(display);
    // A held key then repeats its press without a release between the repeats.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    numLockMask_ = NumLockMask(display);
    freshPresses_ = std::make_unique<X11FreshPresses>(display);
    // What was read is handed on at once, not behind whatever else the event loop has
    // queued: on a busy machine that could make the first letter late by a repaint.
    listener_ = connection_.Listen([this](XEvent& event) { Handle(event); },
                                   [this] { DeliverHandedOn(); });
    return true;
}

bool X11Hotkeys::Register(std::uintptr_t window, int id, unsigned modifiers, unsigned virtualKey) {
    Remove(window, id);
    Hotkey hotkey{window, id, modifiers, virtualKey};
    if (!ToXModifiers(modifiers, hotkey.xModifiers) || !Connect()) return false;
    // As on Windows, a key this program holds already is refused, whoever holds it.
    for (const Hotkey& held : hotkeys_) {
        if (held.virtualKey == virtualKey && held.modifiers == modifiers) return false;
    }
    bool granted = Grab(hotkey);
    if (granted) hotkeys_.push_back(std::move(hotkey));
    DrainSoon();
    return granted;
}

void X11Hotkeys::Unregister(std::uintptr_t window, int id) {
    Remove(window, id);
    DrainSoon();
}

void X11Hotkeys::ReleaseWindow(std::uintptr_t window) {
    for (Hotkey& hotkey : hotkeys_) {
        if (hotkey.window == window) Ungrab(hotkey);
    }
    std::erase_if(hotkeys_, [window](const Hotkey& h) { return h.window == window; });
    DrainSoon();
}

void X11Hotkeys::Remove(std::uintptr_t window, int id) {
    auto found = std::find_if(hotkeys_.begin(), hotkeys_.end(),
                              [&](const Hotkey& h) { return h.window == window && h.id == id; });
    if (found == hotkeys_.end()) return;
    Ungrab(*found);
    hotkeys_.erase(found);
}

bool X11Hotkeys::Grab(Hotkey& hotkey) {
    Display* display = display_;
    KeySym keysym = posix::KeysymOfVirtualKey(hotkey.virtualKey);
    KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) return false;
    // Caps Lock and Num Lock must not decide whether the key is a hotkey. A keypad digit
    // types a digit only with Num Lock on, as on Windows; without it the key is the keypad's
    // arrow or Insert/End key, which must keep working everywhere.
    std::vector<unsigned> locks;
    if (IsKeypadDigit(hotkey.virtualKey)) {
        if (numLockMask_ == 0) return false;
        locks = {numLockMask_, numLockMask_ | LockMask};
    } else {
        locks = {0, LockMask};
        if (numLockMask_ != 0) locks.insert(locks.end(), {numLockMask_, numLockMask_ | LockMask});
    }
    std::vector<unsigned> states;
    for (unsigned lock : locks) states.push_back(hotkey.xModifiers | lock);

    X11ErrorTrap trap(display);
    for (unsigned state : states) {
        XGrabKey(display, keycode, state, root_, False, GrabModeAsync, GrabModeAsync);
    }
    if (trap.Failed()) {
        // Another client holds some of them: give back the ones granted, keep none.
        for (unsigned state : states) XUngrabKey(display, keycode, state, root_);
        return false;
    }
    hotkey.keycode = keycode;
    hotkey.grabbed = std::move(states);
    return true;
}

void X11Hotkeys::Ungrab(Hotkey& hotkey) {
    if (hotkey.keycode == 0) return;
    X11ErrorTrap trap(display_);
    for (unsigned state : hotkey.grabbed) {
        XUngrabKey(display_, hotkey.keycode, state, root_);
    }
    hotkey.keycode = 0;
    hotkey.grabbed.clear();
}

void X11Hotkeys::LetGoOfKeyboard() {
    // The press that started such a grab waits on this connection. Looking costs a read of the
    // socket; the round trip, needed because the keys go out on another connection, is paid
    // only when something waits.
    if (!display_ || XEventsQueued(display_, QueuedAfterReading) == 0) return;
    // Raw presses (the letters just sent among them) start no grab. The look takes nothing
    // out of the queue: the order of raw and core presses matters to the hotkeys.
    bool pressWaits = false;
    XEvent unused;
    auto notePress = [](Display*, XEvent* event, XPointer seen) -> Bool {
        if (event->type == KeyPress) *reinterpret_cast<bool*>(seen) = true;
        return False;
    };
    XCheckIfEvent(display_, &unused, notePress, reinterpret_cast<XPointer>(&pressWaits));
    if (!pressWaits) {
        DrainSoon();  // the look read the socket: what it found is read from the loop
        return;
    }
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
    DrainSoon();
}

void X11Hotkeys::DrainSoon() {
    // Not at once: a press must not reach a handler from inside Register.
    connection_.ReadSoon();
}

void X11Hotkeys::Handle(XEvent& event) {
    if (freshPresses_->Take(event)) return;
    if (event.type == KeyPress) {
        OnPress(event);
    } else if (event.type == MappingNotify) {
        if (event.xmapping.request != MappingPointer) OnMappingChanged();
    }
}

void X11Hotkeys::OnPress(XEvent& press) {
    // The grab made the whole keyboard ours while the key is down: give it back before the
    // handler runs, or the keys it sends come back here instead of going to the focused
    // window.
    XUngrabKeyboard(display_, CurrentTime);
    const unsigned keycode = press.xkey.keycode;
    const unsigned state = press.xkey.state & kModifierBits;
    const bool fresh = freshPresses_->TakeFresh(keycode);
    auto caught = std::find_if(hotkeys_.begin(), hotkeys_.end(), [&](const Hotkey& hotkey) {
        return hotkey.keycode == keycode && std::find(hotkey.grabbed.begin(), hotkey.grabbed.end(),
                                                      state) != hotkey.grabbed.end();
    });
    if (caught == hotkeys_.end()) {
        XFlush(display_);
        return;
    }
    // From here to the code's first letter the thread runs as it will type: the round trip
    // and the handing on below do not wait behind a busy game for a core.
    std::shared_ptr<OnTimeGuard> onTime;
    if (fresh) onTime = backend_.KeepOnTime();
    // Where the focus is as the press is read (its round trip also makes sure the server has
    // let go of the keyboard before the handler sends keys on another connection). In a
    // window of the program the key is no hotkey but a key for its focused control.
    if (QWindow* own = OwnWindowWithInputFocus(display_)) {
        HandOn([window = QPointer<QWindow>(own), press]() mutable {
            if (window) PassKeyPressTo(window, press);
        });
        return;
    }
    // A digit held down is one press: the server's repeats of it are no further hotkeys.
    if (!fresh) {
        XFlush(display_);
        return;
    }
    // Copies: the handler may release the hotkey while it runs.
    std::uintptr_t window = caught->window;
    auto id = static_cast<std::uintptr_t>(caught->id);
    auto lParam = static_cast<std::intptr_t>(caught->modifiers | caught->virtualKey << 16);
    HandOn([this, window, id, lParam, onTime] { deliver_(window, kWmHotkey, id, lParam); });
}

void X11Hotkeys::HandOn(std::function<void()> delivery) {
    handedOn_.push_back(std::move(delivery));
    if (handOnSource_ != 0) return;
    // For presses read outside the connection's own read (a look before a key is sent): by the
    // next pass of any event loop, the typing's own waits included.
    handOnSource_ = backend_.AddEventSource([this] { DeliverHandedOn(); });
    QMetaObject::invokeMethod(
        &queued_, [this] { DeliverHandedOn(); }, Qt::QueuedConnection);
}

void X11Hotkeys::DeliverHandedOn() {
    // One at a time, in order: a handler that handles events meanwhile takes the next ones.
    while (!handedOn_.empty()) {
        std::function<void()> delivery = std::move(handedOn_.front());
        handedOn_.pop_front();
        if (handedOn_.empty() && handOnSource_ != 0) {
            backend_.RemoveEventSource(handOnSource_);
            handOnSource_ = 0;
        }
        delivery();
    }
}

void X11Hotkeys::OnMappingChanged() {
    // A key or the Num Lock bit may have moved: grab those keys again where they now are. A
    // key the keyboard lost, or that another client took meanwhile, stays silent.
    unsigned numLockMask = NumLockMask(display_);
    bool locksMoved = numLockMask != numLockMask_;
    numLockMask_ = numLockMask;
    for (Hotkey& hotkey : hotkeys_) {
        KeySym keysym = posix::KeysymOfVirtualKey(hotkey.virtualKey);
        if (!locksMoved && hotkey.keycode != 0 &&
            XKeysymToKeycode(display_, keysym) == hotkey.keycode) {
            continue;
        }
        Ungrab(hotkey);
        Grab(hotkey);
    }
}

}  // namespace tk::qt
