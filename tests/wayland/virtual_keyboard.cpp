// A Wayland client that plugs keyboards into the compositor's seat and presses keys on them,
// for tests of programs on a Wayland desktop. Each keyboard carries the whole keymap that
// xkbcommon compiles from evdev/pc105 and the layout named by the one argument ("us" without
// one), as a real keyboard does: a keymap of only the keys pressed would leave XWayland's X
// clients with a keymap of those keys alone.
//
// Keyboard 0 is created at start and stays on the seat until "quit": when a seat's only
// keyboard comes or goes, the compositor moves the keyboard focus. Commands, one per line on
// standard input:
//   press <keysym name> <hold ms> [<keyboard>]   key down, held, key up
//   lock numlock|capslock [<keyboard>]            the lock locked through "modifiers"
//   unlock numlock|capslock [<keyboard>]
//   add                                           one more keyboard on the seat
//   remove <keyboard>
//   quit
// Each is answered on standard output once the compositor has received it (a round trip):
// "ready" at start, "ok press <keysym> <X keycode>", "ok keyboard <n>", "ok", or
// "error <what>" for a command that cannot be done.

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Handle = std::unique_ptr<T, Freer<T, Free>>;

using DisplayHandle = Handle<wl_display, wl_display_disconnect>;
using RegistryHandle = Handle<wl_registry, wl_registry_destroy>;
using SeatHandle = Handle<wl_seat, wl_seat_destroy>;
using ManagerHandle =
    Handle<zwp_virtual_keyboard_manager_v1, zwp_virtual_keyboard_manager_v1_destroy>;
using KeyboardHandle = Handle<zwp_virtual_keyboard_v1, zwp_virtual_keyboard_v1_destroy>;
using ContextHandle = Handle<xkb_context, xkb_context_unref>;
using KeymapHandle = Handle<xkb_keymap, xkb_keymap_unref>;

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) close(fd);
    }
};

// XKB keycodes are evdev codes plus this offset.
constexpr xkb_keycode_t kEvdevOffset = 8;

struct Globals {
    SeatHandle seat;
    ManagerHandle manager;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
        globals->seat.reset(
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->manager.reset(static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1)));
    }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

std::uint32_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The keycode of the first key that gives `keysym` at some level of the first layout.
xkb_keycode_t KeycodeOf(xkb_keymap* keymap, xkb_keysym_t keysym) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
        for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap, code, 0);
             ++level) {
            const xkb_keysym_t* syms = nullptr;
            int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
            for (int i = 0; i < count; ++i) {
                if (syms[i] == keysym) return code;
            }
        }
    }
    return XKB_KEYCODE_INVALID;
}

class Seat {
public:
    Seat(wl_display* display, Globals& globals, xkb_keymap* keymap)
        : display_(display), globals_(globals), keymap_(keymap) {
        Handle<char, FreeText> text(xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1));
        keymapText_ = text.get();
        lockMasks_["numlock"] = std::uint32_t{1}
                                << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_NUM);
        lockMasks_["capslock"] = std::uint32_t{1}
                                 << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS);
    }

    // A new keyboard with the keymap, on the seat once this returns true.
    bool Add(int& number) {
        KeyboardHandle keyboard(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
            globals_.manager.get(), globals_.seat.get()));
        FdCloser fd{memfd_create("keymap", MFD_CLOEXEC)};
        std::size_t size = keymapText_.size() + 1;  // the compositor reads it as a C string
        if (fd.fd < 0 || write(fd.fd, keymapText_.c_str(), size) != static_cast<ssize_t>(size)) {
            return false;
        }
        // libwayland duplicates the descriptor as it queues the request.
        zwp_virtual_keyboard_v1_keymap(keyboard.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd.fd,
                                       static_cast<std::uint32_t>(size));
        number = nextNumber_++;
        keyboards_[number] = Keyboard{std::move(keyboard), 0};
        return RoundTrip();
    }

    bool Remove(int number) {
        if (keyboards_.erase(number) == 0) return false;
        return RoundTrip();
    }

    bool Press(int number, xkb_keycode_t code, int holdMs) {
        zwp_virtual_keyboard_v1* keyboard = Find(number);
        if (!keyboard) return false;
        zwp_virtual_keyboard_v1_key(keyboard, NowMs(), code - kEvdevOffset,
                                    WL_KEYBOARD_KEY_STATE_PRESSED);
        if (wl_display_flush(display_) < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        zwp_virtual_keyboard_v1_key(keyboard, NowMs(), code - kEvdevOffset,
                                    WL_KEYBOARD_KEY_STATE_RELEASED);
        return RoundTrip();
    }

    bool SetLock(int number, const std::string& lock, bool locked) {
        auto mask = lockMasks_.find(lock);
        if (mask == lockMasks_.end()) return false;
        auto found = keyboards_.find(number);
        if (found == keyboards_.end()) return false;
        std::uint32_t& mods = found->second.lockedMods;
        mods = locked ? (mods | mask->second) : (mods & ~mask->second);
        zwp_virtual_keyboard_v1_modifiers(found->second.handle.get(), 0, 0, mods, 0);
        return RoundTrip();
    }

    xkb_keymap* Keymap() const { return keymap_; }

private:
    static void FreeText(char* text) { std::free(text); }

    struct Keyboard {
        KeyboardHandle handle;
        std::uint32_t lockedMods = 0;
    };

    zwp_virtual_keyboard_v1* Find(int number) {
        auto found = keyboards_.find(number);
        return found == keyboards_.end() ? nullptr : found->second.handle.get();
    }

    bool RoundTrip() { return wl_display_roundtrip(display_) >= 0; }

    wl_display* display_;
    Globals& globals_;
    xkb_keymap* keymap_;
    std::string keymapText_;
    std::map<std::string, std::uint32_t> lockMasks_;
    std::map<int, Keyboard> keyboards_;
    int nextNumber_ = 0;
};

void Reply(const std::string& line) {
    std::cout << line << std::endl;  // flushed: the test waits for each answer
}

// One command line; false once the run should end.
bool RunCommand(Seat& seat, const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "quit") return false;
    if (verb == "press") {
        std::string name;
        int holdMs = -1;
        int number = 0;
        in >> name >> holdMs;
        if (!(in >> number)) number = 0;
        xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
        xkb_keycode_t code =
            keysym == XKB_KEY_NoSymbol ? XKB_KEYCODE_INVALID : KeycodeOf(seat.Keymap(), keysym);
        if (code == XKB_KEYCODE_INVALID || holdMs < 0) {
            Reply("error no key " + name + " or no hold");
        } else if (!seat.Press(number, code, holdMs)) {
            Reply("error press on keyboard " + std::to_string(number));
        } else {
            Reply("ok press " + name + " " + std::to_string(code));
        }
    } else if (verb == "lock" || verb == "unlock") {
        std::string what;
        int number = 0;
        in >> what;
        if (!(in >> number)) number = 0;
        bool done = seat.SetLock(number, what, verb == "lock");
        Reply(done ? "ok" : "error " + line);
    } else if (verb == "add") {
        int number = -1;
        Reply(seat.Add(number) ? "ok keyboard " + std::to_string(number) : "error add");
    } else if (verb == "remove") {
        int number = -1;
        in >> number;
        Reply(seat.Remove(number) ? "ok" : "error " + line);
    } else {
        Reply("error unknown command " + line);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string layout = argc > 1 ? argv[1] : "us";
    DisplayHandle display(wl_display_connect(nullptr));
    if (!display) {
        std::fprintf(stderr, "virtual_keyboard: no Wayland display\n");
        return 1;
    }
    Globals globals;
    RegistryHandle registry(wl_display_get_registry(display.get()));
    wl_registry_add_listener(registry.get(), &kRegistryListener, &globals);
    if (wl_display_roundtrip(display.get()) < 0 || !globals.seat || !globals.manager) {
        std::fprintf(stderr,
                     "virtual_keyboard: the compositor offers no seat or no virtual "
                     "keyboards\n");
        return 1;
    }
    ContextHandle context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    xkb_rule_names names{"evdev", "pc105", layout.c_str(), "", ""};
    KeymapHandle keymap(
        context ? xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr);
    if (!keymap) {
        std::fprintf(stderr, "virtual_keyboard: cannot compile the %s keymap\n", layout.c_str());
        return 1;
    }
    Seat seat(display.get(), globals, keymap.get());
    int first = -1;
    if (!seat.Add(first)) {
        std::fprintf(stderr, "virtual_keyboard: the first keyboard was refused\n");
        return 1;
    }
    Reply("ready");
    for (std::string line; std::getline(std::cin, line);) {
        if (!RunCommand(seat, line)) break;
    }
    return 0;
}
