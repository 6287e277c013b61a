#pragma once
// Synthetic keys through the XTEST extension, on an X connection of their own: the sender
// works without Qt (its tests and benchmarks), and its reads and round trips, made while a
// code is typed, leave the hotkeys' presses on their connection to the loop. The keycode of
// each virtual key is looked up once, and again whenever the keyboard layout changes; a key
// the layout lacks borrows an unused keycode for the time it is typed and gives it back after
// its release.

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/key_guardian.h"
#include "toolkit/key_sender.h"
#include "toolkit/x11/x11_handles.h"
#include "toolkit/x11/x11_key_repeat.h"
#include "toolkit/x11/x11_layout_watch.h"

namespace tk::qt {

class X11KeySender final : public KeySender {
public:
    // Connects to the display named by $DISPLAY. Without one, or without XTEST, every key is
    // skipped.
    X11KeySender();
    ~X11KeySender() override;
    X11KeySender(const X11KeySender&) = delete;
    X11KeySender& operator=(const X11KeySender&) = delete;

    void Send(unsigned virtualKey, bool release) override;
    // Told each keycode before it goes down and after it comes up, and each keycode lent
    // before its keysym changes and once it is no longer lent (the key guardian).
    void SetHeldKeyWatcher(HeldKeyWatcher watcher) { watcher_ = std::move(watcher); }
    void SetLentKeycodeWatcher(LentKeycodeWatcher watcher) { loanWatcher_ = std::move(watcher); }
    // Runs before each key goes out (the hotkeys give back a keyboard grab there).
    void SetBeforeEachKey(std::function<void()> before) { beforeEachKey_ = std::move(before); }
    // The connection's descriptor (-1 without one). The server tells every client of each
    // layout change: the owner calls ReadWhileIdle whenever it is readable, so that these
    // notices do not pile up unread between codes.
    int Descriptor() const;
    void ReadWhileIdle();
    // Returns once the X server has loaded a new keymap for its keyboard (XWayland does when
    // the seat switches to another keyboard), or after timeout at the latest. Keymaps it has
    // loaded before, told by now, do not count.
    void ExpectNewKeymap();
    void WaitForNewKeymap(std::chrono::milliseconds timeout);
    // A key another sender holds on this server's keyboard (a Wayland virtual keyboard's,
    // under XWayland) must not repeat either: the repeat is off from before its press until
    // its release. Both return whether the key's hold stopped the repeat.
    bool ForeignKeyPressed(unsigned char keycode);
    bool ForeignKeyReleased(unsigned char keycode);
    // The modifiers the core keyboard has locked (Caps Lock, Num Lock), as X's mask.
    unsigned LockedModifiers();
    // The keycode the server's layout gives virtualKey's keysym, 0 where it has none.
    unsigned char KeycodeOf(unsigned virtualKey) const {
        return virtualKey < kKeyCount ? keycodes_[virtualKey] : 0;
    }

private:
    static constexpr unsigned kKeyCount = 256;

    // A spare keycode lent to a keysym the layout lacks.
    struct Loan {
        unsigned char keycode = 0;
        unsigned long keysym = 0;
        bool held = false;
        // A new layout put a key of its own on the keycode: it is no longer ours to give back.
        bool lost = false;
    };

    void MapKeycodes();
    void Press(unsigned virtualKey, unsigned long keysym);
    void Release(unsigned virtualKey, unsigned long keysym);
    void PressBorrowed(unsigned long keysym);
    Loan* FindLoan(unsigned long keysym);
    void GiveBackIdleLoans();
    void TellLoan(const Loan& loan, bool lent);
    void SetKeysym(unsigned char keycode, unsigned long keysym);
    void Fake(unsigned char keycode, bool press);
    void WaitAfterOwnRelease(unsigned char keycode);

    XDisplayPtr display_;
    // Keycode whose first keysym is the key's, by virtual key; 0 when the layout has none.
    std::array<unsigned char, kKeyCount> keycodes_{};
    // The keycode each held key went down on: its release goes there, also when the layout
    // has moved the key meanwhile.
    std::array<unsigned char, kKeyCount> heldKeycodes_{};
    // Keycodes with no keysym at all, free to lend.
    std::vector<unsigned char> spareKeycodes_;
    // A loan outlives its key's release until the next key is sent: a client that reads the
    // release after the keycode was given back would see a key without a keysym.
    std::vector<Loan> loans_;
    std::unique_ptr<X11LayoutWatch> layout_;
    HeldKeyWatcher watcher_;
    LentKeycodeWatcher loanWatcher_;
    std::function<void()> beforeEachKey_;
    std::unique_ptr<X11KeyRepeat> repeat_;
    // Keys whose auto-repeat is off for their hold.
    std::array<bool, kKeyCount> repeatStopped_{};
    // When each keycode last came up: its next press may have to wait.
    std::array<std::chrono::steady_clock::time_point, kKeyCount> releasedAt_{};
    std::chrono::steady_clock::time_point lastSentAt_{};
};

}  // namespace tk::qt
