#pragma once
// A seat's keymap as the compositor hands it out (the text of an XKB keymap), compiled, with
// the key that gives each virtual key's keysym.

#include <array>
#include <cstdint>
#include <string>

namespace tk::qt {

class WaylandKeymap {
public:
    static constexpr int kNoKey = -1;

    // The keymap text behind a wl_keyboard.keymap descriptor, which is closed here; empty when
    // it cannot be read.
    static std::string ReadText(int fd, std::uint32_t size);

    WaylandKeymap() = default;
    // Compiles the text; Valid() is false when xkbcommon refuses it.
    explicit WaylandKeymap(std::string text);

    bool Valid() const { return valid_; }
    const std::string& Text() const { return text_; }
    // The evdev key code that gives virtualKey's keysym without modifiers (the first level
    // of the first layout), or kNoKey.
    int KeyOf(unsigned virtualKey) const;
    // A modifier no key of the usual layouts is bound to (Mod3), as a mask of this keymap;
    // 0 when it has none.
    std::uint32_t SpareModifierMask() const { return spareModifier_; }

private:
    static constexpr unsigned kKeyCount = 256;

    std::string text_;
    bool valid_ = false;
    std::array<int, kKeyCount> keys_{};
    std::uint32_t spareModifier_ = 0;
};

}  // namespace tk::qt
