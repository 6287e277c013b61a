#include "toolkit/wayland/wayland_keymap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>

#include "toolkit/posix/virtual_keysyms.h"

namespace tk::qt {
namespace {

// XKB key codes are evdev codes plus this offset.
constexpr xkb_keycode_t kEvdevOffset = 8;

struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

}  // namespace

std::string WaylandKeymap::ReadText(int fd, std::uint32_t size) {
    std::string text;
    if (size > 0) {
        // Private: since version 7 of wl_keyboard the compositor may hand out a shared
        // read-only mapping.
        void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            const char* bytes = static_cast<const char*>(data);
            text.assign(bytes, size);
            munmap(data, size);
        }
    }
    close(fd);
    // The size counts the terminating NUL.
    if (auto end = text.find('\0'); end != std::string::npos) text.resize(end);
    return text;
}

WaylandKeymap::WaylandKeymap(std::string text) : text_(std::move(text)) {
    keys_.fill(kNoKey);
    std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context || text_.empty()) return;
    std::unique_ptr<xkb_keymap, KeymapFree> keymap(xkb_keymap_new_from_string(
        context.get(), text_.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return;
    valid_ = true;
    const xkb_mod_index_t spare = xkb_keymap_mod_get_index(keymap.get(), "Mod3");
    if (spare != XKB_MOD_INVALID && spare < 32) spareModifier_ = std::uint32_t{1} << spare;
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap.get());
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
    for (xkb_keycode_t code = std::max(first, kEvdevOffset); code <= last; ++code) {
        // Only the first level counts, what the key gives without modifiers: the keypad's
        // digits, on a level that needs Num Lock, are not found, as the X sender finds them
        // not. A key the keymap lacks is skipped: lending one a spare key code would mean a
        // new keymap for the whole seat, which every client would have to load.
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap.get(), code, 0, 0, &syms) != 1) continue;
        for (unsigned vk = 0; vk < kKeyCount; ++vk) {
            if (keys_[vk] == kNoKey && syms[0] == posix::KeysymOfVirtualKey(vk)) {
                keys_[vk] = static_cast<int>(code - kEvdevOffset);
            }
        }
    }
}

int WaylandKeymap::KeyOf(unsigned virtualKey) const {
    return valid_ && virtualKey < kKeyCount ? keys_[virtualKey] : kNoKey;
}

}  // namespace tk::qt
