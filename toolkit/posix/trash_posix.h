#pragma once
// The desktop's trash on Linux, as freedesktop.org lays it out: a
// trashed file goes to <trash>/files under a name unique there, and <trash>/info holds a
// "<name>.trashinfo" with its original path and the time it was trashed. The trash of a file
// is the user's home trash ($XDG_DATA_HOME/Trash) when the file lies on the same device,
// otherwise the trash at the top of the file's own mount: $topdir/.Trash/$uid when the
// administrator made $topdir/.Trash (sticky, no symbolic link), else $topdir/.Trash-$uid.
// Paths here are native UTF-8 paths.

#include <string>

namespace tk::posix {

enum class TrashOutcome {
    kTrashed,  // the file is in the trash
    kNoTrash,  // the file's folder has no trash that can be used: it is still in its place
    kFailed,   // the trash is there, but the move failed: the file is still in its place
};

// Moves the file, or symbolic link, at `path` into its trash. A missing path or a directory
// fails.
TrashOutcome MoveFileToTrash(const std::string& path);

}  // namespace tk::posix
