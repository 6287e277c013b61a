#include "profile/profile_file.h"

#include "profile/ini_encoding.h"
#include "toolkit/text.h"

namespace {

constexpr char kTrue[] = "真";
constexpr char kFalse[] = "假";

// Reads ignore leading control characters and blanks in the path, section and key.
std::string WithoutLeadingControls(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 1 &&
           static_cast<unsigned char>(text[i]) <= 32) {
        ++i;
    }
    return text.substr(i);
}

}  // namespace

std::unique_ptr<ProfileFile> ProfileFile::Clone() const {
    return std::make_unique<ProfileFile>(*this);
}

void ProfileFile::Open(const std::string& path) {
    path_ = path;
}

void ProfileFile::SetSection(const std::string& section) {
    section_ = section;
}

tk::WriteResult ProfileFile::WriteText(const std::string& key, const std::string& value) {
    auto waiting = unwritten_.find(path_);
    const bool pending = waiting != unwritten_.end();
    std::optional<std::string> old = pending ? waiting->second : files_.ReadBytes(path_);
    // A file that exists but cannot be read must not be replaced by one holding only this key.
    if (!old && files_.Exists(path_)) {
        const tk::WriteResult result{tk::FileError::kUnreadable};
        if (observer_) observer_(path_, result);
        return result;
    }
    std::optional<std::string> updated =
        ini::FileWithValue(old.value_or(std::string()), section_, key, value);
    // A name or value the file's encoding cannot hold: no file could take it.
    if (!updated) return {tk::FileError::kOther};
    if (old && *updated == *old && !pending) return {};
    const tk::WriteResult result = files_.WriteBytes(path_, *updated);
    if (result) {
        unwritten_.erase(path_);
    } else if (keepFailedWrites_) {
        unwritten_[path_] = *updated;
    }
    if (observer_) observer_(path_, result);
    return result;
}

void ProfileFile::FileMoved(const std::string& from, const std::string& to) {
    auto waiting = unwritten_.find(from);
    if (waiting == unwritten_.end()) return;
    std::string bytes = std::move(waiting->second);
    unwritten_.erase(waiting);
    unwritten_[to] = std::move(bytes);
}

void ProfileFile::FileRemoved(const std::string& path) {
    unwritten_.erase(path);
}

std::string ProfileFile::ReadText(const std::string& key, const std::string& defaultText) {
    std::string path = WithoutLeadingControls(path_);
    std::string section = WithoutLeadingControls(section_);
    std::string name = WithoutLeadingControls(key);
    if (path.empty() || section.empty() || name.empty()) return {};
    auto waiting = unwritten_.find(path);
    std::optional<std::string> content =
        waiting != unwritten_.end() ? waiting->second : files_.ReadBytes(path);
    if (!content) return defaultText;
    return ini::FindValueInFile(*content, section, name).value_or(defaultText);
}

tk::WriteResult ProfileFile::WriteNumber(const std::string& key, double value) {
    return WriteText(key, tk::NumberToText(value));
}

double ProfileFile::ReadNumber(const std::string& key, double defaultValue) {
    return tk::TextToNumber(ReadText(key, tk::NumberToText(defaultValue)));
}

tk::WriteResult ProfileFile::WriteBool(const std::string& key, bool value) {
    return WriteText(key, value ? kTrue : kFalse);
}

bool ProfileFile::ReadBool(const std::string& key, bool defaultValue) {
    return ReadText(key, defaultValue ? kTrue : kFalse) == kTrue;
}
