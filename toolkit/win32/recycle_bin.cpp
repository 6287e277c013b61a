#include "toolkit/win32/recycle_bin.h"

#include <windows.h>
// shellapi.h uses the types of windows.h.
#include <shellapi.h>

#include <optional>
#include <string>

#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {
namespace {

// How many names the file's data has; nothing when it cannot be read.
std::optional<DWORD> LinkCount(const std::wstring& path) {
    FileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
    return info.nNumberOfLinks;
}

// The number of items in the recycle bin of the drive holding `path`; nothing when unknown.
std::optional<long long> ItemsInBin(const std::wstring& path) {
    wchar_t root[MAX_PATH];
    if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH)) return std::nullopt;
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    if (SHQueryRecycleBinW(root, &info) != S_OK) return std::nullopt;
    return info.i64NumItems;
}

bool ExistsAt(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The keeper's name: beside the file, never a library's or a temporary one the sweep at start
// removes, so that a crash in between leaves the data where the player can find it.
std::wstring KeeperName(const std::wstring& path) {
    return path + L".qw-keep-" + std::to_wstring(GetCurrentProcessId());
}

}  // namespace

TrashResult RecycleFile(const std::wstring& path) {
    // A file another program holds without letting it go cannot leave its folder: neither
    // the shell nor an erase would move it.
    if (!FileHandle(CreateFileW(path.c_str(), DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
             .Valid()) {
        return TrashResult::kFailed;
    }
    const std::wstring keeper = KeeperName(path);
    DeleteFileW(keeper.c_str());  // a crashed run's leftover of this same name is a copy
    // A second name for the same data, else a copy where the drive has no links (FAT).
    const bool linked = CreateHardLinkW(keeper.c_str(), path.c_str(), nullptr);
    if (!linked && !CopyFileW(path.c_str(), keeper.c_str(), TRUE)) return TrashResult::kFailed;
    const std::optional<long long> itemsBefore = linked ? std::nullopt : ItemsInBin(path);

    // The shell can undo only what it was given by its full path; the list of paths ends with
    // an empty one.
    const std::wstring from = path + L'\0';  // and c_str() adds the second NUL
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationW(&operation);

    if (ExistsAt(path)) {  // the shell gave up on it (Wine does where it has no trash)
        DeleteFileW(keeper.c_str());
        return TrashResult::kNoTrash;
    }
    // In the bin the data keeps its second name; erased, only the keeper's is left.
    bool recycled = false;
    if (linked) {
        recycled = LinkCount(keeper).value_or(1) > 1;
    } else {
        const std::optional<long long> itemsAfter = ItemsInBin(path);
        recycled = itemsBefore && itemsAfter && *itemsAfter > *itemsBefore;
    }
    if (recycled) {
        DeleteFileW(keeper.c_str());
        return TrashResult::kTrashed;
    }
    // Erased: the keeper takes the file's place again, never over a file made meanwhile.
    if (MoveFileExW(keeper.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return TrashResult::kNoTrash;
    }
    return TrashResult::kFailed;
}

}  // namespace tk::win32
