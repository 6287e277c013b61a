#pragma once
// Managing the libraries from the main window: new, delete, delete all, and renaming the
// selected library by editing its name in place.

struct AppContext;

void OnNewLibrary(AppContext& app);
void OnDeleteLibrary(AppContext& app);
void OnClearAllLibraries(AppContext& app);
// Renames at every change of the name box; while the box holds a name that cannot be the
// library's, the box is tinted and its tooltip says why.
void OnLibraryNameChanged(AppContext& app);
// Leaving the name box with a refused name puts the library's name back.
void OnLibraryNameFocusLost(AppContext& app);
