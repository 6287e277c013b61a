#pragma once
// The process-wide objects, created once before the main window and released once at the
// end, whichever way the program ends.

#include <memory>
#include <vector>

#include "profile/profile_file.h"
#include "toolkit/hotkeys.h"
#include "tray/tray_icon_record.h"
#include "typing/hotkey_registry.h"

struct Globals {
    std::unique_ptr<ProfileFile> profile;
    std::unique_ptr<TrayIcon> trayIcon;
    std::unique_ptr<HotkeyRegistry> hotkeys;  // with its list of entries
};

void InitGlobals(Globals& globals, tk::FileSystem& files, tk::GlobalHotkeys& hotkeys);
void ReleaseGlobals(Globals& globals);
