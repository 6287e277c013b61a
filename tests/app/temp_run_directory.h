#pragma once
// The real file system, with the run directory moved to a fresh temporary directory so
// that each test starts the program in an empty folder of its own.

#include <filesystem>
#include <string>

#include "toolkit/relocated_files.h"

class TempRunDirectory final : public tk::RelocatedFileSystem {
public:
    TempRunDirectory();
    ~TempRunDirectory() override;

    const std::filesystem::path& Path() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path previousCwd_;
};
