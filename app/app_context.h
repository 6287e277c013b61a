#pragma once
// What every handler of the program works with: the toolkit, the files, the run directory,
// the main window's controls (the live state of the options and of the current library) and
// the shared profile object. One instance lives from the main window's creation to the end.

#include <string>

#include "app/main_window.h"
#include "profile/profile_file.h"
#include "toolkit/backend.h"
#include "toolkit/files.h"

struct AppContext {
    tk::Backend& backend;
    tk::FileSystem& files;
    std::string runDirectory;  // without a trailing separator
    MainWindow& window;
    ProfileFile& profile;
    // 1 while the settings are loaded and while a code is typed: saves write nothing then.
    int BusyFlag = 0;
};
