#pragma once
// Cheat libraries on disk: one file "<name>.秘籍" per library in the run directory, section
// "列表", keys 键d秘籍 (code of slot d) and 键d作用 (its effect text). The library list names the
// libraries; the slot list holds the current one.

#include <optional>
#include <string>

struct AppContext;

// run directory + "\" + name + ".秘籍".
std::string LibraryPath(const AppContext& app, const std::string& name);
// The library name a listed file name stands for: after the last "\", before the first ".".
std::string LibraryNameFromFileName(const std::string& fileName);
// Whether `name` can name a library file in the run directory and nothing else: not empty,
// no path separator, drive or stream colon, control character, device name or trailing dot
// or space.
bool IsUsableLibraryName(const std::string& name);
// LibraryPath for a usable name; nothing for a name no file of the program may carry.
std::optional<std::string> UsableLibraryPath(const AppContext& app, const std::string& name);

// The library file's section and the keys of slot d.
inline constexpr char kLibrarySection[] = "列表";
std::string CodeKey(int slot);
std::string EffectKey(int slot);

// Fills the library list from the run directory's library files at start-up, selects
// `lastName`'s library or creates it when there is none, and loads the selection.
void ScanLibraries(AppContext& app, const std::string& lastName);
// Loads the selected library into the slot list, remembers it and refreshes the slot boxes;
// disables the slot list when nothing is selected.
void OnLibrarySelected(AppContext& app);
