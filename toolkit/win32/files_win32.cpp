// File services on Windows: GBK names become UTF-16 names for the W APIs.
#include <windows.h>
// The name is taken by FileSystem's own member.
#undef SetCurrentDirectory

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/encoding.h"
#include "toolkit/files.h"
#include "toolkit/wildcard.h"
#include "toolkit/win32/program_folders.h"
#include "toolkit/win32/recycle_bin.h"
#include "toolkit/win32/win32_handles.h"

namespace tk {
namespace {

using win32::FileHandle;
using win32::FindHandle;

std::optional<std::wstring> WidePath(const std::string& gbk) {
    if (gbk.empty() || gbk.find('\0') != std::string::npos) return std::nullopt;
    auto utf16 = GbkToUtf16(gbk);
    if (!utf16) return std::nullopt;
    return std::wstring(utf16->begin(), utf16->end());
}

std::optional<std::string> GbkName(const std::wstring& wide) {
    return Utf16ToGbk(std::u16string(wide.begin(), wide.end()));
}

size_t LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

// A new, exclusively created file beside the target; its name is returned in `name`.
FileHandle CreateTempFile(const std::wstring& target, DWORD attributes, std::wstring& name) {
    static unsigned counter = 0;
    size_t separator = LastSeparator(target);
    std::wstring prefix = separator == std::wstring::npos ? L"" : target.substr(0, separator + 1);
    unsigned long long seed =
        GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 16);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string temp =
            WriteTempName(static_cast<uint32_t>(seed + ++counter * 2654435761ULL));
        name = prefix + std::wstring(temp.begin(), temp.end());
        FileHandle file(
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
        if (file.Valid() || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return FileHandle(INVALID_HANDLE_VALUE);
}

// The name when it is plain ASCII, else empty text (no name of the program's own).
std::string AsciiName(std::wstring_view wide) {
    std::string name;
    for (wchar_t c : wide) {
        if (c == 0 || c >= 0x80) return "";
        name += static_cast<char>(c);
    }
    return name;
}

// 100-nanosecond units since 1601, as FILETIME counts.
ULONGLONG FileTimeValue(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

WriteResult Failure(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return {FileError::kReadOnly};
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return {FileError::kInUse};
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return {FileError::kDiskFull};
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return {FileError::kNoFolder};
        case ERROR_INVALID_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_NO_UNICODE_TRANSLATION:
            return {FileError::kUnnamable};
        default:
            return {FileError::kOther};
    }
}

// Whether a file of this name can be made in `dir`: attributes and ACLs alone do not tell.
// The file goes when its handle closes, also when the process dies.
bool CanCreateFileNamed(const std::wstring& dir, const std::wstring& name) {
    std::wstring probe = dir + L"\\" + name;
    FileHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return file.Valid();
}

std::wstring ExecutableDirectory() {
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (length == 0) return L".";
        if (length < exe.size()) {
            exe.resize(length);
            break;
        }
        if (exe.size() >= 32768) return L".";
        exe.resize(exe.size() * 2);
    }
    size_t separator = LastSeparator(exe);
    return separator == std::wstring::npos ? L"." : exe.substr(0, separator);
}

std::wstring ProbeFileName() {
    const std::string name = ProbeName(GetCurrentProcessId());
    return std::wstring(name.begin(), name.end());
}

// Whether a file can really be created in `dir`: attributes and ACLs alone do not tell (a
// folder under Program Files, a read-only share or medium).
bool CanCreateFilesIn(const std::wstring& dir) {
    return CanCreateFileNamed(dir, ProbeFileName());
}

// %APPDATA%\青梧键匣, the per-user folder of an installed copy; empty when unknown.
std::wstring UserDataDirectory() {
    DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (length == 0) return L"";
    std::wstring appData(length, L'\0');
    length = GetEnvironmentVariableW(L"APPDATA", appData.data(), length);
    appData.resize(length);
    if (appData.empty()) return L"";
    return appData + L"\\\u9752\u68A7\u952E\u5323";
}

// An installed copy (under Program Files) always uses the user's folder, created on first
// start, so that an administrator's copy never writes beside itself. A portable copy uses
// its own folder when files can be created there, otherwise the user's folder. When the
// user's folder cannot be made, its writes fail silently: in the user's folder all the same
// for an installed copy, in its own folder for a portable one. With `lookOnly` the user's
// folder is not made: one that does not exist yet holds nothing.
std::string ChooseRunDirectory(bool lookOnly) {
    std::wstring dir = ExecutableDirectory();
    const bool installed = win32::IsInstalledCopy(dir, win32::SystemProgramFolders());
    if (installed || !CanCreateFilesIn(dir)) {
        std::wstring user = UserDataDirectory();
        const bool usable = !user.empty() &&
                            (lookOnly || CreateDirectoryW(user.c_str(), nullptr) ||
                             GetLastError() == ERROR_ALREADY_EXISTS) &&
                            CanCreateFilesIn(user);
        if (usable || (installed && !user.empty())) dir = user;
    }
    // A directory the GBK build cannot name: work relative to the current directory.
    auto gbk = GbkName(dir);
    return gbk ? *gbk : ".";
}

class Win32FileSystem : public FileSystem {
public:
    std::optional<std::string> ReadBytes(const std::string& path) override {
        auto wide = WidePath(path);
        if (!wide) return std::nullopt;
        FileHandle file(CreateFileW(wide->c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) return std::nullopt;
        std::string bytes;
        char buffer[65536];
        for (;;) {
            DWORD read = 0;
            if (!ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) return std::nullopt;
            if (read == 0) break;
            bytes.append(buffer, read);
        }
        return bytes;
    }

    WriteResult WriteBytes(const std::string& path, const std::string& bytes) override {
        auto target = WidePath(path);
        if (!target) return {FileError::kUnnamable};
        DWORD attributes = GetFileAttributesW(target->c_str());
        DWORD keep = FILE_ATTRIBUTE_NORMAL;
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {FileError::kOther};
            if (attributes & FILE_ATTRIBUTE_READONLY) return {FileError::kReadOnly};
            // The replacement wears the old file's visible attributes.
            DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
            if (kept) keep = kept;
        } else if (DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
            return Failure(error);
        }

        std::wstring temp;
        FileHandle file = CreateTempFile(*target, keep, temp);
        if (!file.Valid()) return Failure(GetLastError());
        DWORD error = ERROR_SUCCESS;
        if (!WriteAll(file.Get(), bytes) || !FlushFileBuffers(file.Get())) error = GetLastError();
        if (!file.Close() && error == ERROR_SUCCESS) error = GetLastError();
        if (error == ERROR_SUCCESS &&
            !MoveFileExW(temp.c_str(), target->c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            error = GetLastError();
            // The temporary file was made in the same folder, so the folder is there: a target
            // "not found" is a name the system cannot make (Wine in a locale whose code page
            // lacks its characters).
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                DeleteFileW(temp.c_str());
                return {FileError::kUnnamable};
            }
        }
        if (error == ERROR_SUCCESS) return {};
        DeleteFileW(temp.c_str());
        return Failure(error);
    }

    bool Delete(const std::string& path) override {
        auto wide = WidePath(path);
        return wide && DeleteFileW(wide->c_str());
    }

    TrashResult MoveToTrash(const std::string& path) override {
        auto wide = WidePath(path);
        if (!wide) return TrashResult::kFailed;
        DWORD attributes = GetFileAttributesW(wide->c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return TrashResult::kFailed;
        }
        DWORD size = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
        if (size == 0) return TrashResult::kFailed;
        std::wstring full(size, L'\0');
        DWORD length = GetFullPathNameW(wide->c_str(), size, full.data(), nullptr);
        if (length == 0 || length >= size) return TrashResult::kFailed;
        full.resize(length);
        return win32::RecycleFile(full);
    }

    bool Rename(const std::string& from, const std::string& to) override {
        auto source = WidePath(from);
        auto target = WidePath(to);
        return source && target && MoveFileW(source->c_str(), target->c_str());
    }

    bool Exists(const std::string& path) override {
        auto wide = WidePath(path);
        return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::vector<std::string> ListFiles(const std::string& wildcardPath) override {
        auto wide = WidePath(wildcardPath);
        if (!wide) return {};
        size_t separator = LastSeparator(*wide);
        auto pattern =
            GbkName(separator == std::wstring::npos ? *wide : wide->substr(separator + 1));
        if (!pattern || pattern->empty()) return {};

        WIN32_FIND_DATAW data;
        FindHandle find(FindFirstFileExW(wide->c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0));
        if (!find.Valid()) return {};
        std::vector<std::pair<std::wstring, std::string>> found;
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            std::wstring name = data.cFileName;
            // The system also matches short 8.3 names; only the long name counts here.
            auto gbk = GbkName(name);
            if (!gbk || !WildcardMatch(*pattern, *gbk)) continue;
            found.emplace_back(std::move(name), std::move(*gbk));
        } while (FindNextFileW(find.Get(), &data));

        // The order NTFS lists names in, whatever the file system.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            int order = CompareStringOrdinal(a.first.c_str(), -1, b.first.c_str(), -1, TRUE);
            return order == CSTR_LESS_THAN || (order == CSTR_EQUAL && a.first < b.first);
        });
        std::vector<std::string> names;
        names.reserve(found.size());
        for (auto& entry : found) names.push_back(std::move(entry.second));
        return names;
    }

    std::string RunDirectory() override {
        // Decided once: every path of the program follows the same choice.
        static const std::string runDirectory = ChooseRunDirectory(false);
        return runDirectory;
    }

    bool SetCurrentDirectory(const std::string& dir) override {
        auto wide = WidePath(dir);
        return wide && SetCurrentDirectoryW(wide->c_str());
    }

    bool CanNameFiles(const std::string& directory) override {
        auto dir = WidePath(directory);
        if (!dir) return false;
        // The probe's own name with the program's name behind it.
        const std::wstring chinese = ProbeFileName() + L"-\u9752\u68A7\u952E\u5323";
        return !CanCreateFileNamed(*dir, ProbeFileName()) || CanCreateFileNamed(*dir, chinese);
    }

    int RemoveStaleWriteFiles(const std::string& directory, int minAgeSeconds) override {
        auto dir = WidePath(directory);
        if (!dir) return 0;
        if (dir->back() != L'\\' && dir->back() != L'/') *dir += L'\\';
        WIN32_FIND_DATAW data;
        FindHandle find(FindFirstFileExW((*dir + L".qw-*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0));
        if (!find.Valid()) return 0;
        FILETIME nowTime;
        GetSystemTimeAsFileTime(&nowTime);
        const ULONGLONG now = FileTimeValue(nowTime);
        const ULONGLONG minAge = static_cast<ULONGLONG>(std::max(minAgeSeconds, 0)) * 10000000;
        std::vector<std::wstring> stale;
        do {
            // Never a directory, and never a link, whatever it names.
            if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
                continue;
            }
            // The search ignores case and also matches short 8.3 names: the exact name decides.
            if (!IsOwnTemporaryName(AsciiName(data.cFileName))) continue;
            const ULONGLONG written = FileTimeValue(data.ftLastWriteTime);
            if (written > now || now - written <= minAge) continue;
            stale.push_back(data.cFileName);
        } while (FindNextFileW(find.Get(), &data));
        int removed = 0;
        for (const std::wstring& name : stale) {
            if (DeleteFileW((*dir + name).c_str())) ++removed;
        }
        return removed;
    }
};

}  // namespace

std::string RunDirectoryOfThisCopyLookingOnly() {
    return ChooseRunDirectory(true);
}

FileSystem& NativeFileSystem() {
    static Win32FileSystem files;
    return files;
}

}  // namespace tk
