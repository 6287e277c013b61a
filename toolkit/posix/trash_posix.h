#pragma once
// The desktop's trash on Linux, as freedesktop.org lays it out: a
// trashed file goes to <trash>/files under a name unique there, and <trash>/info holds a
// "<name>.trashinfo" with its original path and the time it was trashed. The trash of a file
// is the user's home trash ($XDG_DATA_HOME/Trash) when the file lies on the same device,
// otherwise the trash at the top of the file's own mount: $topdir/.Trash/$uid when the
// administrator made $topdir/.Trash (sticky, no symbolic link), else $topdir/.Trash-$uid.
// Paths here are native UTF-8 paths.

#include <string>

#include "toolkit/files.h"

namespace tk::posix {

// Moves the file, or symbolic link, at `path` into its trash. A missing path or a directory
// fails; a trash that cannot be had or written, or a mount boundary between the file and its
// trash, gives kNoTrash with the file in its place.
TrashResult MoveFileToTrash(const std::string& path);

}  // namespace tk::posix
