#pragma once
// Managing the libraries from the main window: new, delete, delete all, and renaming the
// selected library by editing its name in place.

struct AppContext;

void OnNewLibrary(AppContext& app);
void OnDeleteLibrary(AppContext& app);
void OnClearAllLibraries(AppContext& app);
void OnLibraryNameChanged(AppContext& app);
