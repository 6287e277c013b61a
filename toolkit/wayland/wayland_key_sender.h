#pragma once
// Synthetic keys on a Wayland desktop whose compositor offers virtual keyboards (wlroots:
// sway, Hyprland, river): a zwp_virtual_keyboard_v1 on the seat, on a connection of its own.
// Its keys reach whatever surface has the keyboard focus, native Wayland or XWayland, where
// XTEST reaches X clients alone. The virtual keyboard carries the seat's own keymap, read from
// the seat's wl_keyboard and uploaded again whenever the seat's keymap changes, so that the
// player's layout holds for every client while the program types.

#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include "toolkit/key_guardian.h"
#include "toolkit/key_sender.h"
#include "toolkit/wayland/wayland_keymap.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_keyboard;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace tk::qt {

class WaylandKeySender final : public KeySender {
public:
    // Connects to the compositor named by $WAYLAND_DISPLAY.
    WaylandKeySender();
    ~WaylandKeySender() override;
    WaylandKeySender(const WaylandKeySender&) = delete;
    WaylandKeySender& operator=(const WaylandKeySender&) = delete;

    // Whether the compositor offers virtual keyboards on a seat: without them every key is
    // skipped, and the program types through X instead.
    bool Available() const;
    void Send(unsigned virtualKey, bool release) override;
    // Run with the key's evdev code before each key goes out (the X hotkeys give back a
    // keyboard grab there: a grab would take the key from an XWayland window) and after each
    // release.
    void SetBeforeEachKey(std::function<void(int key, bool press)> before) {
        beforeEachKey_ = std::move(before);
    }
    void SetAfterRelease(std::function<void(int key)> after) { afterRelease_ = std::move(after); }
    // Run once the program's keyboard has become the seat's active one again, before the
    // press that needs it: every client loads its keymap then (XWayland, compiling it, would
    // handle the press late, right before its release, and switch its repeat back on for it).
    // The owner waits there until XWayland has loaded it.
    void SetAfterSeatTaken(std::function<void()> after) { afterSeatTaken_ = std::move(after); }
    // Run before the program's keyboard takes the seat: returns the locks (Caps Lock, Num
    // Lock) the player's keyboard has, as a mask of the eight real modifiers, which come
    // first in every XKB keymap. The program's keyboard takes them on as it takes the seat,
    // or the focused window would see them off while it types.
    void SetBeforeSeatTaken(std::function<std::uint32_t()> before) {
        beforeSeatTaken_ = std::move(before);
    }
    // The connection's descriptor (-1 without one): the owner calls ReadWhileIdle whenever
    // it is readable, so that the seat's keymap changes do not pile up unread between codes.
    int Descriptor() const;
    void ReadWhileIdle();

    // The compositor's events, from the listeners (wayland_key_sender.cpp).
    void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t version);
    void OnSeatCapabilities(std::uint32_t capabilities);
    void OnKeymap(std::uint32_t format, int fd, std::uint32_t size);

private:
    static constexpr unsigned kKeyCount = 256;

    struct Deleter {
        void operator()(wl_display* display) const;
        void operator()(wl_registry* registry) const;
        void operator()(wl_seat* seat) const;
        void operator()(wl_keyboard* keyboard) const;
        void operator()(zwp_virtual_keyboard_manager_v1* manager) const;
        void operator()(zwp_virtual_keyboard_v1* keyboard) const;
    };
    template <typename T>
    using Owned = std::unique_ptr<T, Deleter>;

    bool Connected() const;
    void ReadPending();
    void TakeNewKeymap();
    void TakeSeat();
    void Key(int key, bool press);
    bool RoundTrip();
    void WaitAfterOwnRelease(int key);

    // Declared first, destroyed last: every object below lives on it.
    Owned<wl_display> display_;
    Owned<wl_registry> registry_;
    Owned<wl_seat> seat_;
    std::uint32_t seatVersion_ = 0;
    Owned<wl_keyboard> seatKeyboard_;
    Owned<zwp_virtual_keyboard_manager_v1> manager_;
    Owned<zwp_virtual_keyboard_v1> keyboard_;
    // The keymap uploaded to the virtual keyboard, and the seat's newer one, if any, taken
    // before the next press.
    WaylandKeymap keymap_;
    std::string newKeymap_;
    std::function<void(int, bool)> beforeEachKey_;
    std::function<void(int)> afterRelease_;
    std::function<void()> afterSeatTaken_;
    std::function<std::uint32_t()> beforeSeatTaken_;
    // Another keyboard (the player's) has been the seat's active one since our last key: the
    // seat told us its keymap.
    bool seatElsewhere_ = true;
    // The key each held virtual key went down on: its release goes there, also when the
    // keymap has moved the key meanwhile.
    std::array<int, kKeyCount> heldKeys_{};
    std::array<std::chrono::steady_clock::time_point, kKeyCount> releasedAt_{};
};

}  // namespace tk::qt
