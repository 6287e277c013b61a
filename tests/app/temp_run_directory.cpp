#include "tests/app/temp_run_directory.h"

#include <stdlib.h>

TempRunDirectory::TempRunDirectory() : previousCwd_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qw-run-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    Relocate(dir_.string());
}

TempRunDirectory::~TempRunDirectory() {
    std::filesystem::current_path(previousCwd_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}
