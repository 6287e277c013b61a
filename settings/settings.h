#pragma once
// The general options, kept in the section "通用选项" of the settings file and mirrored by
// the main window's controls, and the name of the last selected library.

#include <functional>
#include <string>

struct AppContext;

// The settings file's path: the run directory, "\" and "青梧键匣.ini", built anew on each use.
std::string SettingsPath(const AppContext& app);

// Copies the stored options into the controls (saving nothing meanwhile), then lets
// `applyIntervalMode` set the pause boxes for the loaded mode as a choice of the mode would,
// still saving nothing, and returns the stored name of the last library ("秘籍库1" when there
// is none).
std::string LoadGeneralOptions(AppContext& app, const std::function<void()>& applyIntervalMode);
// Writes all seven options from the controls, and the release box's text when it has
// changed since it was last stored, unless BusyFlag is set.
void SaveGeneralOptions(AppContext& app);
// Stores the selected library's name as the last library; nothing when none is selected.
void SaveLastLibrary(AppContext& app);
