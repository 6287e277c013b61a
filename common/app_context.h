#pragma once
// What every handler of the program works with: the toolkit, the files, the run directory,
// the main window's controls (the live state of the options and of the current library) and
// the shared profile object. One instance lives from the main window's creation to the end.

#include <functional>
#include <string>
#include <vector>

#include "common/main_window.h"
#include "common/send_lead.h"
#include "common/write_notices.h"
#include "profile/profile_file.h"
#include "toolkit/backend.h"
#include "toolkit/files.h"
#include "toolkit/random.h"

class HotkeyRegistry;
struct TrayHook;

struct AppContext {
    tk::Backend& backend;
    tk::FileSystem& files;
    std::string runDirectory;  // without a trailing separator
    MainWindow& window;
    ProfileFile& profile;
    HotkeyRegistry& hotkeys;
    tk::RandomSource& random;
    // The notification icon and its hook on the main window.
    TrayHook& tray;
    // 1 while the settings are loaded and while a code is typed: saves write nothing then.
    int BusyFlag = 0;
    // The release box was changed and its text is not stored yet: the next save that writes
    // (not one refused while busy) stores it.
    bool holdHighUnsaved = false;
    // How much earlier than asked holds and pauses end, for the keys' own lateness.
    SendLead sendLead;
    // Set once the program is being left, so that a code being typed sends no further key.
    bool ending = false;
    // Ends the program at once: its windows go, the loop stops, the exit code is 0.
    std::function<void()> endProgram;
    // Writes that failed, waiting to be told.
    WriteNotices notices;
    // The digits whose hotkeys the system refused at the last rebuild (another program holds
    // them), in ascending order.
    std::vector<int> refusedDigits;
};
