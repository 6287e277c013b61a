#pragma once
// File services. Names are GBK text; each platform converts them at its edge (UTF-16 on
// Windows, UTF-8 on Linux). A name that cannot be converted makes the operation fail.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/own_file_names.h"

namespace tk {

// What became of a file sent to the trash. Only kTrashed moves it; the others leave it where
// it was, so that the caller decides whether it may be erased for good.
enum class TrashResult {
    kTrashed,  // in the trash, from where the user can bring it back
    kNoTrash,  // no trash will hold it (none for its folder, or the move into it failed)
    kFailed,   // missing, a directory, or it cannot leave its folder at all
};

// Why a write did not happen, as far as the player can act on it.
enum class FileError {
    kNone,
    kReadOnly,    // the file, its folder or the whole medium refuses writes
    kDiskFull,    // no space (or quota) left
    kNoFolder,    // the folder is gone
    kUnnamable,   // the system cannot make the file's name (a code page without its characters)
    kUnreadable,  // the file exists but cannot be read, so it is not replaced
    kInUse,       // another program holds the file open
    kOther,
};

struct WriteResult {
    FileError error = FileError::kNone;
    explicit operator bool() const { return error == FileError::kNone; }
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Whole-file read; nullopt when the file is missing or unreadable.
    virtual std::optional<std::string> ReadBytes(const std::string& path) = 0;
    // Creates or replaces the file with exactly these bytes. Crash-safe: the new content is
    // written completely beside the old file and then atomically put in its place; on
    // failure the old file is untouched, no temporary file is left behind, and the result
    // says why.
    virtual WriteResult WriteBytes(const std::string& path, const std::string& bytes) = 0;
    virtual bool Delete(const std::string& path) = 0;
    // Moves the file into the system's trash (the recycle bin on Windows, the desktop's trash
    // on Linux). Never erases it: where no trash will hold it, it stays in its place.
    virtual TrashResult MoveToTrash(const std::string& path) = 0;
    // Fails if `to` exists.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Bare names of the files (never directories) matching a wildcard path such as
    // "dir\\*.ext" or "dir/*.ext"; '*' and '?' are allowed in the last component only.
    virtual std::vector<std::string> ListFiles(const std::string& wildcardPath) = 0;
    // The directory every file of the program lies in, without a trailing separator: for an
    // installed copy always the user's data folder for the program, created on first use;
    // for a portable copy the executable's directory when files can be created there,
    // otherwise that data folder. Decided once per process.
    virtual std::string RunDirectory() = 0;
    // Makes `dir` the process's current directory.
    virtual bool SetCurrentDirectory(const std::string& dir) = 0;
    // Removes the short-lived files of the program's own that a crash left in `directory`
    // (IsOwnTemporaryName: crash-safe writes' temporaries, run-directory probes), if they are
    // older than `minAgeSeconds` (a running write in another copy of the program may still own
    // a younger one). Only regular files directly in `directory`; nothing else is touched.
    // Returns how many were removed.
    virtual int RemoveStaleWriteFiles(const std::string& directory, int minAgeSeconds) = 0;
    // Whether files whose names hold Chinese characters can be made in `directory`. False only
    // where files with plain names can be made there and such names cannot (Wine started in a
    // locale whose code page lacks them); a folder that takes no file at all says true, its
    // writes fail on their own.
    virtual bool CanNameFiles(const std::string& directory) = 0;
};

// The real file system of this platform.
FileSystem& NativeFileSystem();

// The run directory a start of this copy would choose (FileSystem::RunDirectory), found
// without creating the user's data folder: for a command that must change nothing. The
// writability probe it shares with a start leaves no file behind.
std::string RunDirectoryOfThisCopyLookingOnly();

// The find-files service: the first call gives the pattern, later calls give empty text;
// each returns the next bare name, and empty text when done (the search is then closed).
class FileFinder {
public:
    explicit FileFinder(FileSystem& files) : files_(files) {}
    std::string Next(const std::string& pattern);

private:
    FileSystem& files_;
    std::vector<std::string> names_;
    size_t next_ = 0;
};

}  // namespace tk
