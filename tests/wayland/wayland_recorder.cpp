// A native Wayland window that records the keys it receives, for tests of typing on a Wayland
// desktop: a plain wl_surface with a white wl_shm buffer as an xdg-shell toplevel, and the
// seat's wl_keyboard. It prints, one line each, flushed:
//   ready                                    the window is configured and shown
//   enter | leave                            the keyboard focus came or went
//   keymap                                   the seat's keymap (re)arrived
//   press|release <keysym> <code> <arrival us> <event ms>
// <keysym> is xkbcommon's name of the key's keysym in the current state, <code> the evdev
// code, <arrival us> the monotonic clock when it was read, <event ms> the event's own time
// (the lines of the X recorder, tests/recorder/x11_recorder.cpp, in the same order).
// Keys held when the focus comes are printed as "held <keysym> <code>". It ends on end of
// standard input or when the compositor goes.

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr xkb_keycode_t kEvdevOffset = 8;

struct App {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    bool shown = false;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
};

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::int64_t NowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

std::string KeysymName(App& app, std::uint32_t code) {
    if (!app.state) return "none";
    char name[64] = "none";
    xkb_keysym_t sym = xkb_state_key_get_one_sym(app.state, code + kEvdevOffset);
    xkb_keysym_get_name(sym, name, sizeof name);
    return name;
}

wl_buffer* WhiteBuffer(wl_shm* shm) {
    const int stride = kWidth * 4;
    const int size = stride * kHeight;
    int fd = memfd_create("recorder", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) < 0) return nullptr;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) return nullptr;
    std::memset(data, 0xff, size);
    munmap(data, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    auto& app = *static_cast<App*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            xkb_keymap* keymap =
                xkb_keymap_new_from_string(app.context, static_cast<const char*>(text),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            if (keymap) {
                if (app.state) xkb_state_unref(app.state);
                if (app.keymap) xkb_keymap_unref(app.keymap);
                app.keymap = keymap;
                app.state = xkb_state_new(keymap);
            }
        }
    }
    close(fd);
    Say("keymap");
}

void OnEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array* keys) {
    auto& app = *static_cast<App*>(data);
    Say("enter");
    const auto* codes = static_cast<const std::uint32_t*>(keys->data);
    for (std::size_t i = 0; i < keys->size / sizeof(std::uint32_t); ++i) {
        Say("held " + KeysymName(app, codes[i]) + " " + std::to_string(codes[i]));
    }
}

void OnLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {
    Say("leave");
}

void OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t time, std::uint32_t code,
           std::uint32_t state) {
    auto& app = *static_cast<App*>(data);
    const std::int64_t arrival = NowUs();
    const bool press = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    Say(std::string(press ? "press " : "release ") + KeysymName(app, code) + " " +
        std::to_string(code) + " " + std::to_string(arrival) + " " + std::to_string(time));
}

void OnModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    auto& app = *static_cast<App*>(data);
    if (app.state) xkb_state_update_mask(app.state, depressed, latched, locked, 0, 0, group);
}

void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

constexpr wl_keyboard_listener kKeyboardListener{OnKeymap, OnEnter,     OnLeave,
                                                 OnKey,    OnModifiers, OnRepeatInfo};

void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto& app = *static_cast<App*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !app.keyboard) {
        app.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(app.keyboard, &kKeyboardListener, &app);
    }
}

void OnSeatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener kSeatListener{OnCapabilities, OnSeatName};

void OnPing(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
constexpr xdg_wm_base_listener kWmBaseListener{OnPing};

void OnSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto& app = *static_cast<App*>(data);
    xdg_surface_ack_configure(surface, serial);
    wl_surface_attach(app.surface, app.buffer, 0, 0);
    wl_surface_damage(app.surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(app.surface);
    if (!app.shown) {
        app.shown = true;
        Say("ready");
    }
}
constexpr xdg_surface_listener kSurfaceListener{OnSurfaceConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
constexpr xdg_toplevel_listener kToplevelListener{OnToplevelConfigure, OnToplevelClose};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto& app = *static_cast<App*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        app.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        app.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        app.wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(app.wmBase, &kWmBaseListener, &app);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !app.seat) {
        app.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
        wl_seat_add_listener(app.seat, &kSeatListener, &app);
    }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

}  // namespace

int main(int argc, char** argv) {
    // The title and the app id, by which the compositor's commands find the window.
    const char* title = argc > 1 ? argv[1] : "wayland_recorder";
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_recorder: no Wayland display\n");
        return 1;
    }
    App app;
    app.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &app);
    wl_display_roundtrip(display);
    if (!app.compositor || !app.shm || !app.wmBase || !app.seat) {
        std::fprintf(stderr, "wayland_recorder: the compositor lacks a global we need\n");
        return 1;
    }
    app.buffer = WhiteBuffer(app.shm);
    app.surface = wl_compositor_create_surface(app.compositor);
    app.xdgSurface = xdg_wm_base_get_xdg_surface(app.wmBase, app.surface);
    xdg_surface_add_listener(app.xdgSurface, &kSurfaceListener, &app);
    app.toplevel = xdg_surface_get_toplevel(app.xdgSurface);
    xdg_toplevel_add_listener(app.toplevel, &kToplevelListener, &app);
    xdg_toplevel_set_title(app.toplevel, title);
    xdg_toplevel_set_app_id(app.toplevel, title);
    wl_surface_commit(app.surface);

    // Events as they come; end of standard input ends the run.
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display);
            continue;
        }
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display) < 0) break;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) break;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) break;
    }
    wl_display_disconnect(display);
    return 0;
}
