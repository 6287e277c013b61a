#pragma once
// The platform's file system with the run directory put elsewhere, so that tests and
// benchmarks start the program in a folder of their own.

#include <string>

#include "toolkit/files.h"

namespace tk {

class RelocatedFileSystem : public FileSystem {
public:
    std::optional<std::string> ReadBytes(const std::string& p) override {
        return real_.ReadBytes(p);
    }
    WriteResult WriteBytes(const std::string& p, const std::string& b) override {
        return real_.WriteBytes(p, b);
    }
    bool Delete(const std::string& p) override { return real_.Delete(p); }
    TrashResult MoveToTrash(const std::string& p) override { return real_.MoveToTrash(p); }
    bool Rename(const std::string& a, const std::string& b) override { return real_.Rename(a, b); }
    bool Exists(const std::string& p) override { return real_.Exists(p); }
    std::vector<std::string> ListFiles(const std::string& w) override { return real_.ListFiles(w); }
    std::string RunDirectory() override { return runDirectory_; }
    bool SetCurrentDirectory(const std::string& d) override { return real_.SetCurrentDirectory(d); }
    int RemoveStaleWriteFiles(const std::string& d, int age) override {
        return real_.RemoveStaleWriteFiles(d, age);
    }
    bool CanNameFiles(const std::string& d) override { return real_.CanNameFiles(d); }

protected:
    void Relocate(std::string runDirectory) { runDirectory_ = std::move(runDirectory); }

private:
    FileSystem& real_ = NativeFileSystem();
    std::string runDirectory_;
};

}  // namespace tk
