#pragma once
// Cheat libraries on disk: one file "<name>.秘籍" per library in the run directory, section
// "列表", keys 键d秘籍 (code of slot d) and 键d作用 (its effect text): their names and paths.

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
// A usable name that is also a file name on Windows (none of < > " | ? *): what a library
// may be renamed to on either system.
bool IsNewLibraryName(const std::string& name);
// LibraryPath for a usable name; nothing for a name no file of the program may carry.
std::optional<std::string> UsableLibraryPath(const AppContext& app, const std::string& name);

// The file name ending every library file has.
inline constexpr char kLibraryExtension[] = ".秘籍";

// The library file's section and the keys of slot d.
inline constexpr char kLibrarySection[] = "列表";
std::string CodeKey(int slot);
std::string EffectKey(int slot);
