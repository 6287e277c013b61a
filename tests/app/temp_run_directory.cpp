#include "tests/app/temp_run_directory.h"

#include <stdlib.h>

#include <algorithm>

namespace {

std::string BareName(const std::string& path) {
    size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::filesystem::path MakeTempDirectory(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
    return mkdtemp(pattern.data());
}

}  // namespace

TempRunDirectory::TempRunDirectory()
    : dir_(MakeTempDirectory("qw-run-")),
      dataHome_(MakeTempDirectory("qw-data-")),
      previousCwd_(std::filesystem::current_path()) {
    if (const char* previous = getenv("XDG_DATA_HOME")) previousDataHome_ = previous;
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    Relocate(dir_.string());
}

TempRunDirectory::~TempRunDirectory() {
    std::filesystem::current_path(previousCwd_);
    if (previousDataHome_) {
        setenv("XDG_DATA_HOME", previousDataHome_->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::remove_all(dataHome_, ignored);
}

tk::TrashResult TempRunDirectory::MoveToTrash(const std::string& path) {
    auto refusal = trashRefusals.find(BareName(path));
    if (refusal != trashRefusals.end() && Exists(path)) return refusal->second;
    return RelocatedFileSystem::MoveToTrash(path);
}

bool TempRunDirectory::Delete(const std::string& path) {
    if (undeletable.count(BareName(path))) return false;
    return RelocatedFileSystem::Delete(path);
}

tk::WriteResult TempRunDirectory::WriteBytes(const std::string& path, const std::string& bytes) {
    auto failing = failingWrites.find(path);
    if (failing != failingWrites.end()) return {failing->second};
    const bool plainName = std::all_of(path.begin(), path.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!namesWork && !plainName) return {tk::FileError::kUnnamable};
    return RelocatedFileSystem::WriteBytes(path, bytes);
}
