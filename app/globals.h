#pragma once
// The process-wide objects, created once before the main window and released once at the
// end, whichever way the program ends.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "profile/profile_file.h"
#include "toolkit/hotkeys.h"
#include "typing/hotkey_registry.h"

// The notification icon's record, laid out as the shell's ANSI icon record (488 bytes, the
// form that ends with the balloon fields); every field starts out zero.
struct TrayIcon {
    std::uint32_t size = 0;
    std::uintptr_t window = 0;
    std::uint32_t identifier = 0;
    std::uint32_t flags = 0;
    std::uint32_t callbackMessage = 0;
    std::uintptr_t icon = 0;
    std::array<char, 128> tip{};
    std::uint32_t state = 0;
    std::uint32_t stateMask = 0;
    std::array<char, 256> balloonText{};
    std::uint32_t balloonTimeout = 0;
    std::array<char, 64> balloonTitle{};
    std::uint32_t balloonFlags = 0;
};

struct Globals {
    std::unique_ptr<ProfileFile> profile;
    std::unique_ptr<TrayIcon> trayIcon;
    std::unique_ptr<HotkeyRegistry> hotkeys;  // with its list of entries
};

void InitGlobals(Globals& globals, tk::FileSystem& files, tk::GlobalHotkeys& hotkeys);
void ReleaseGlobals(Globals& globals);
