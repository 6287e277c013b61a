#pragma once
// An in-memory file system for tests that need to make files fail on purpose.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/files.h"
#include "toolkit/wildcard.h"

namespace test {

class MemoryFileSystem : public tk::FileSystem {
public:
    std::map<std::string, std::string> files;
    std::set<std::string> unreadable;       // exist, but reads fail
    std::map<std::string, int> ageSeconds;  // of files in `files`; missing means new
    bool writesFail = false;
    bool noTrash = false;
    std::vector<std::pair<std::string, std::string>> trash;  // path and bytes, in trashing order
    int writeCount = 0;

    std::optional<std::string> ReadBytes(const std::string& path) override {
        if (unreadable.count(path)) return std::nullopt;
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    tk::WriteResult WriteBytes(const std::string& path, const std::string& bytes) override {
        if (writesFail) return {tk::FileError::kReadOnly};
        if (path.empty()) return {tk::FileError::kOther};
        ++writeCount;
        files[path] = bytes;
        return {};
    }
    bool Delete(const std::string& path) override { return files.erase(path) > 0; }
    // Trashed files land in `trash` unless `noTrash` says the folder has none: then, as on a
    // real disk, the file stays where it was.
    tk::TrashResult MoveToTrash(const std::string& path) override {
        auto it = files.find(path);
        if (it == files.end()) return tk::TrashResult::kFailed;
        if (noTrash) return tk::TrashResult::kNoTrash;
        trash.emplace_back(*it);
        files.erase(it);
        return tk::TrashResult::kTrashed;
    }
    bool Rename(const std::string& from, const std::string& to) override {
        if (!files.count(from) || files.count(to)) return false;
        files[to] = files[from];
        files.erase(from);
        return true;
    }
    bool Exists(const std::string& path) override {
        return files.count(path) > 0 || unreadable.count(path) > 0;
    }
    std::vector<std::string> ListFiles(const std::string& pattern) override {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files) {
            if (tk::WildcardMatch(pattern, name)) names.push_back(name);
        }
        return names;
    }
    std::string RunDirectory() override { return "mem"; }
    bool CanNameFiles(const std::string&) override { return true; }
    bool SetCurrentDirectory(const std::string&) override { return true; }
    int RemoveStaleWriteFiles(const std::string& directory, int minAgeSeconds) override {
        int removed = 0;
        for (auto it = files.begin(); it != files.end();) {
            const std::string& path = it->first;
            size_t separator = path.find_last_of("\\/");
            std::string_view name(path);
            name.remove_prefix(separator == std::string::npos ? 0 : separator + 1);
            auto age = ageSeconds.find(path);
            bool stale = separator != std::string::npos && path.substr(0, separator) == directory &&
                         tk::IsOwnTemporaryName(name) && age != ageSeconds.end() &&
                         age->second > minAgeSeconds;
            if (stale) {
                it = files.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }
};

}  // namespace test
