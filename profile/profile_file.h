#pragma once
// The profile object: a cursor on one INI file and one section. Every read or write is a
// complete, independent access to the file; nothing stays open between calls.
//
// Alone it does what the Windows profile API does: a write that fails is gone. Told to keep
// failed writes, it keeps the file as it should be in memory instead: reads of that file see
// it, and every later write to the file writes it whole, so that the first write after the
// cause is gone stores everything written meanwhile.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "toolkit/files.h"

class ProfileFile {
public:
    explicit ProfileFile(tk::FileSystem& files) : files_(files) {}
    // Virtual operations in their fixed slot order: release, copy, then the eight below.
    virtual ~ProfileFile() = default;
    virtual std::unique_ptr<ProfileFile> Clone() const;

    virtual void Open(const std::string& path);
    virtual void SetSection(const std::string& section);
    virtual tk::WriteResult WriteText(const std::string& key, const std::string& value);
    virtual std::string ReadText(const std::string& key, const std::string& defaultText);
    virtual tk::WriteResult WriteNumber(const std::string& key, double value);
    virtual double ReadNumber(const std::string& key, double defaultValue);
    virtual tk::WriteResult WriteBool(const std::string& key, bool value);
    virtual bool ReadBool(const std::string& key, bool defaultValue);

    const std::string& Path() const { return path_; }
    const std::string& Section() const { return section_; }

    // Told the path and the outcome of every write that reaches the file system.
    using WriteObserver = std::function<void(const std::string& path, tk::WriteResult)>;
    void SetWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }
    void KeepFailedWrites() { keepFailedWrites_ = true; }
    // Whether writes to this file are kept in memory, waiting for the file to take them.
    bool HasUnwritten(const std::string& path) const { return unwritten_.count(path) > 0; }
    // The file was moved or removed by other means: what waits for it follows it or goes.
    void FileMoved(const std::string& from, const std::string& to);
    void FileRemoved(const std::string& path);

private:
    tk::FileSystem& files_;
    std::string path_;
    std::string section_;
    WriteObserver observer_;
    bool keepFailedWrites_ = false;
    std::map<std::string, std::string> unwritten_;  // path -> the file's intended bytes
};
