#pragma once
// The process-wide objects, created once before the main window and released once at the
// end, whichever way the program ends.

#include <array>
#include <memory>
#include <vector>

#include "profile/profile_file.h"

// The notification icon's record; its three text buffers start out all zero.
struct TrayIcon {
    std::array<char, 128> tip{};
    std::array<char, 256> balloonText{};
    std::array<char, 64> balloonTitle{};
};

// One registered global hotkey.
struct HotkeyEntry {
    std::uintptr_t window = 0;
    unsigned modifiers = 0;
    unsigned virtualKey = 0;
    int id = 0;
};

struct Globals {
    std::unique_ptr<ProfileFile> profile;
    std::unique_ptr<TrayIcon> trayIcon;
    std::unique_ptr<std::vector<HotkeyEntry>> hotkeys;
};

void InitGlobals(Globals& globals, tk::FileSystem& files);
void ReleaseGlobals(Globals& globals);
