#pragma once
// The real file system, with the run directory moved to a fresh temporary directory so
// that each test starts the program in an empty folder of its own.

#include <filesystem>
#include <string>

#include "toolkit/files.h"

class TempRunDirectory final : public tk::FileSystem {
public:
    TempRunDirectory();
    ~TempRunDirectory() override;

    const std::filesystem::path& Path() const { return dir_; }

    std::optional<std::string> ReadBytes(const std::string& p) override {
        return real_.ReadBytes(p);
    }
    bool WriteBytes(const std::string& p, const std::string& b) override {
        return real_.WriteBytes(p, b);
    }
    bool Delete(const std::string& p) override { return real_.Delete(p); }
    bool Rename(const std::string& a, const std::string& b) override { return real_.Rename(a, b); }
    bool Exists(const std::string& p) override { return real_.Exists(p); }
    std::vector<std::string> ListFiles(const std::string& w) override { return real_.ListFiles(w); }
    std::string RunDirectory() override { return dir_.string(); }
    bool SetCurrentDirectory(const std::string& d) override { return real_.SetCurrentDirectory(d); }
    int RemoveStaleWriteFiles(const std::string& d, int age) override {
        return real_.RemoveStaleWriteFiles(d, age);
    }

private:
    tk::FileSystem& real_ = tk::NativeFileSystem();
    std::filesystem::path dir_;
    std::filesystem::path previousCwd_;
};
