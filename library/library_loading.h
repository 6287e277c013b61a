#pragma once
// The library list and the slot list: filled from the library files at start-up, and the
// selected library loaded into the slot list whenever the selection changes.

#include <string>

struct AppContext;

// Fills the library list from the run directory's library files at start-up, selects
// `lastName`'s library or creates it when there is none, and loads the selection.
void ScanLibraries(AppContext& app, const std::string& lastName);
// Loads the selected library into the slot list, remembers it and refreshes the slot boxes;
// disables the slot list when nothing is selected.
void OnLibrarySelected(AppContext& app);
