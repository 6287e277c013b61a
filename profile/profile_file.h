#pragma once
// The profile object: a cursor on one INI file and one section. Every read or write is a
// complete, independent access to the file; nothing stays open between calls.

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
    virtual bool WriteText(const std::string& key, const std::string& value);
    virtual std::string ReadText(const std::string& key, const std::string& defaultText);
    virtual bool WriteNumber(const std::string& key, double value);
    virtual double ReadNumber(const std::string& key, double defaultValue);
    virtual bool WriteBool(const std::string& key, bool value);
    virtual bool ReadBool(const std::string& key, bool defaultValue);

    const std::string& Path() const { return path_; }
    const std::string& Section() const { return section_; }

private:
    tk::FileSystem& files_;
    std::string path_;
    std::string section_;
};
