#pragma once
// The recycle bin, used so that nothing is ever erased unasked: the shell erases outright
// what its bin cannot take (network shares, drives without a bin, files too large for it),
// so the file's data is kept under a second name while the shell works, and given back its
// own name when the shell erased it.

#include <string>

#include "toolkit/files.h"

namespace tk::win32 {

// Moves the file at the full path `path` into the recycle bin.
TrashResult RecycleFile(const std::wstring& path);

}  // namespace tk::win32
