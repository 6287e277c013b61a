#pragma once
// The real file system, with the run directory moved to a fresh temporary directory so
// that each test starts the program in an empty folder of its own. The user's data folder
// (XDG_DATA_HOME, where the desktop's trash lies) is a fresh temporary directory too, so
// that nothing a test deletes reaches the real trash.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "toolkit/relocated_files.h"

class TempRunDirectory final : public tk::RelocatedFileSystem {
public:
    TempRunDirectory();
    ~TempRunDirectory() override;

    const std::filesystem::path& Path() const { return dir_; }
    // The temporary XDG_DATA_HOME; its trash is DataHome() / "Trash".
    const std::filesystem::path& DataHome() const { return dataHome_; }

    // Files (bare GBK names) the trash refuses with the given result, leaving them in place,
    // as a folder without a trash or a file in use does; and files that cannot be erased.
    std::map<std::string, tk::TrashResult> trashRefusals;
    std::set<std::string> undeletable;

    tk::TrashResult MoveToTrash(const std::string& path) override;
    bool Delete(const std::string& path) override;
    // Writes of these paths (GBK, as the program names them) fail with the given cause, as a
    // medium turned read-only or a full disk would make them; the files stay as they are.
    std::map<std::string, tk::FileError> failingWrites;
    // False: names with Chinese characters cannot be made here, as under Wine in a locale
    // whose code page lacks them; writes of such names fail then.
    bool namesWork = true;

    tk::WriteResult WriteBytes(const std::string& path, const std::string& bytes) override;
    bool CanNameFiles(const std::string& directory) override {
        return namesWork && RelocatedFileSystem::CanNameFiles(directory);
    }

private:
    std::filesystem::path dir_;
    std::filesystem::path dataHome_;
    std::optional<std::string> previousDataHome_;
    std::filesystem::path previousCwd_;
};
