#include "app/globals.h"

void InitGlobals(Globals& globals, tk::FileSystem& files, tk::GlobalHotkeys& hotkeys) {
    globals.profile = std::make_unique<ProfileFile>(files);
    globals.trayIcon = std::make_unique<TrayIcon>();
    globals.hotkeys = std::make_unique<HotkeyRegistry>(hotkeys);
}

void ReleaseGlobals(Globals& globals) {
    globals.profile.reset();
    globals.trayIcon.reset();
    globals.hotkeys.reset();
}
