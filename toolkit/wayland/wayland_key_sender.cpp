#include "toolkit/wayland/wayland_key_sender.h"

#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace tk::qt {
namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// A release and a press of the same key less than 2 ms apart are taken for auto-repeat by SDL
// under XWayland, whose X events carry the time XWayland handled them: a press of a key
// released less than this long ago waits until then (the release has reached the compositor
// already, each key being a round trip).
constexpr auto kSameKeyGap = 3ms;
// Shift, Lock, Control and Mod1 to Mod5: the first eight modifiers of every XKB keymap.
constexpr std::uint32_t kRealModifiers = 0xff;
// The seat is taken again as often as another keyboard took it back meanwhile, within reason.
constexpr int kMostSeatTakes = 3;
// Version 5 of wl_seat has all we use (wl_keyboard.release came with 3).
constexpr std::uint32_t kSeatVersion = 5;

WaylandKeySender& SenderOf(void* data) {
    return *static_cast<WaylandKeySender*>(data);
}

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    SenderOf(data).OnGlobal(registry, name, interface, version);
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    SenderOf(data).OnSeatCapabilities(capabilities);
}
void OnSeatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener kSeatListener{OnCapabilities, OnSeatName};

// The program has no surface of its own on this connection: of the seat keyboard's events
// only the keymap ever comes.
void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    SenderOf(data).OnKeymap(format, fd, size);
}
void OnEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
constexpr wl_keyboard_listener kKeyboardListener{OnKeymap, OnEnter,     OnLeave,
                                                 OnKey,    OnModifiers, OnRepeatInfo};

// Key events carry a time in milliseconds of the monotonic clock, as the kernel's do.
std::uint32_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

void WaylandKeySender::Deleter::operator()(wl_display* display) const {
    wl_display_disconnect(display);
}
void WaylandKeySender::Deleter::operator()(wl_registry* registry) const {
    wl_registry_destroy(registry);
}
void WaylandKeySender::Deleter::operator()(wl_seat* seat) const {
    wl_seat_destroy(seat);
}
void WaylandKeySender::Deleter::operator()(wl_keyboard* keyboard) const {
    wl_keyboard_destroy(keyboard);
}
void WaylandKeySender::Deleter::operator()(zwp_virtual_keyboard_manager_v1* manager) const {
    zwp_virtual_keyboard_manager_v1_destroy(manager);
}
void WaylandKeySender::Deleter::operator()(zwp_virtual_keyboard_v1* keyboard) const {
    zwp_virtual_keyboard_v1_destroy(keyboard);
}

WaylandKeySender::WaylandKeySender() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return;
    display_.reset(wl_display_connect(nullptr));
    if (!display_) return;
    registry_.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(registry_.get(), &kRegistryListener, this);
    // The globals, then the seat's capabilities, then its keyboard's keymap.
    for (int round = 0; round < 3; ++round) {
        if (!RoundTrip()) break;
    }
    if (!Available()) {
        keyboard_.reset();
        manager_.reset();
        seatKeyboard_.reset();
        seat_.reset();
        registry_.reset();
        display_.reset();
        return;
    }
    TakeNewKeymap();
}

WaylandKeySender::~WaylandKeySender() {
    if (!Connected()) return;
    for (unsigned vk = 0; vk < kKeyCount; ++vk) {
        if (heldKeys_[vk]) Key(heldKeys_[vk], false);
    }
    keyboard_.reset();
    wl_display_flush(display_.get());
}

bool WaylandKeySender::Available() const {
    return display_ && seat_ && manager_;
}

bool WaylandKeySender::Connected() const {
    return Available() && wl_display_get_error(display_.get()) == 0;
}

void WaylandKeySender::OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                                std::uint32_t version) {
    // The first seat: where the player's keyboard is on a desktop of one seat.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat_) {
        seatVersion_ = std::min(version, kSeatVersion);
        seat_.reset(static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, seatVersion_)));
        wl_seat_add_listener(seat_.get(), &kSeatListener, this);
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 &&
               !manager_) {
        manager_.reset(static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1)));
    }
}

void WaylandKeySender::OnSeatCapabilities(std::uint32_t capabilities) {
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !seatKeyboard_) {
        seatKeyboard_.reset(wl_seat_get_keyboard(seat_.get()));
        wl_keyboard_add_listener(seatKeyboard_.get(), &kKeyboardListener, this);
    } else if (!keyboard && seatKeyboard_) {
        // The keymap last seen stays: the virtual keyboard keeps carrying it.
        if (seatVersion_ >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            wl_keyboard_release(seatKeyboard_.release());
        } else {
            seatKeyboard_.reset();
        }
    }
}

void WaylandKeySender::OnKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    // The seat tells every client the keymap of each keyboard that becomes its active one.
    seatElsewhere_ = true;
    std::string text = WaylandKeymap::ReadText(fd, size);
    // The seat shows the virtual keyboard's own keymap while its keys are the last typed:
    // the same text, nothing to upload.
    if (text.empty() || text == keymap_.Text()) {
        newKeymap_.clear();
        return;
    }
    newKeymap_ = std::move(text);
}

int WaylandKeySender::Descriptor() const {
    return display_ ? wl_display_get_fd(display_.get()) : -1;
}

void WaylandKeySender::ReadWhileIdle() {
    if (Connected()) ReadPending();
}

// Reads and handles what the compositor has sent, without waiting for more.
void WaylandKeySender::ReadPending() {
    wl_display* display = display_.get();
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd ready{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&ready, 1, 0) > 0) {
        wl_display_read_events(display);
    } else {
        wl_display_cancel_read(display);
    }
    wl_display_dispatch_pending(display);
}

void WaylandKeySender::TakeNewKeymap() {
    if (newKeymap_.empty()) return;
    WaylandKeymap keymap(std::move(newKeymap_));
    newKeymap_.clear();
    if (!keymap.Valid()) return;  // keep typing with the keymap we have
    if (!keyboard_) {
        keyboard_.reset(
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_.get(), seat_.get()));
    }
    const std::size_t size = keymap.Text().size() + 1;  // read as a C string
    const int fd = memfd_create("qingwu-keymap", MFD_CLOEXEC);
    if (fd < 0) return;
    if (write(fd, keymap.Text().c_str(), size) == static_cast<ssize_t>(size)) {
        // libwayland sends a duplicate of the descriptor with the request.
        zwp_virtual_keyboard_v1_keymap(keyboard_.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(size));
        keymap_ = std::move(keymap);
    }
    close(fd);
    // On the seat before the first key, and sent now: nothing else may flush it while idle.
    RoundTrip();
}

void WaylandKeySender::Send(unsigned virtualKey, bool release) {
    if (!Connected() || virtualKey >= kKeyCount) return;
    if (release) {
        // Where the press went, whatever the keymap is now.
        int key = heldKeys_[virtualKey];
        heldKeys_[virtualKey] = 0;
        if (!key) key = std::max(keymap_.KeyOf(virtualKey), 0);
        if (key) Key(key, false);
        return;
    }
    // A keymap changed while the program runs is followed from the next press on.
    ReadPending();
    TakeNewKeymap();
    const int key = keymap_.KeyOf(virtualKey);
    if (key == WaylandKeymap::kNoKey || !keyboard_) return;
    // Another keyboard's key while the seat was being taken (the player's digit coming up)
    // takes it back: XWayland would then load our keymap again as the press arrives, with the
    // repeat the keymap brings switched on, and repeat the press through its hold.
    for (int take = 0; seatElsewhere_ && take < kMostSeatTakes; ++take) {
        TakeSeat();
        ReadPending();
    }
    WaitAfterOwnRelease(key);
    heldKeys_[virtualKey] = key;
    Key(key, true);
}

void WaylandKeySender::TakeSeat() {
    // A change of the keyboard's modifiers makes it the seat's active one, as a key would,
    // but types nothing: the player's locks, with a spare modifier locked and at once
    // unlocked (an unchanged state would not count as a change), while no key is down.
    const std::uint32_t locked = beforeSeatTaken_ ? beforeSeatTaken_() & kRealModifiers : 0;
    const std::uint32_t spare = keymap_.SpareModifierMask() & ~locked;
    if (spare) zwp_virtual_keyboard_v1_modifiers(keyboard_.get(), 0, 0, locked | spare, 0);
    zwp_virtual_keyboard_v1_modifiers(keyboard_.get(), 0, 0, locked, 0);
    seatElsewhere_ = false;
    RoundTrip();
    // The seat told every client our keyboard's keymap: it did switch.
    const bool switched = seatElsewhere_;
    seatElsewhere_ = false;
    if (switched && afterSeatTaken_) afterSeatTaken_();
}

void WaylandKeySender::Key(int key, bool press) {
    if (beforeEachKey_) beforeEachKey_(key, press);
    zwp_virtual_keyboard_v1_key(
        keyboard_.get(), NowMs(), static_cast<std::uint32_t>(key),
        press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // Once the round trip returns, the compositor has handled the key: a hold counts from
    // when the key went out, not from when a busy compositor came to read it.
    RoundTrip();
    if (press) return;
    if (key < static_cast<int>(kKeyCount)) releasedAt_[key] = steady_clock::now();
    if (afterRelease_) afterRelease_(key);
}

bool WaylandKeySender::RoundTrip() {
    return wl_display_roundtrip(display_.get()) >= 0;
}

void WaylandKeySender::WaitAfterOwnRelease(int key) {
    if (key >= static_cast<int>(kKeyCount)) return;
    std::this_thread::sleep_until(releasedAt_[key] + kSameKeyGap);
}

}  // namespace tk::qt
