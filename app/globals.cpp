#include "app/globals.h"

void InitGlobals(Globals& globals, tk::FileSystem& files) {
    globals.profile = std::make_unique<ProfileFile>(files);
    globals.trayIcon = std::make_unique<TrayIcon>();
    globals.hotkeys = std::make_unique<std::vector<HotkeyEntry>>();
}

void ReleaseGlobals(Globals& globals) {
    globals.profile.reset();
    globals.trayIcon.reset();
    globals.hotkeys.reset();
}
