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

bool ProfileFile::WriteText(const std::string& key, const std::string& value) {
    std::optional<std::string> old = files_.ReadBytes(path_);
    // A file that exists but cannot be read must not be replaced by one holding only this key.
    if (!old && files_.Exists(path_)) return false;
    std::optional<std::string> updated =
        ini::FileWithValue(old.value_or(std::string()), section_, key, value);
    if (!updated) return false;
    if (old && *updated == *old) return true;
    return files_.WriteBytes(path_, *updated);
}

std::string ProfileFile::ReadText(const std::string& key, const std::string& defaultText) {
    std::string path = WithoutLeadingControls(path_);
    std::string section = WithoutLeadingControls(section_);
    std::string name = WithoutLeadingControls(key);
    if (path.empty() || section.empty() || name.empty()) return {};
    std::optional<std::string> content = files_.ReadBytes(path);
    if (!content) return defaultText;
    return ini::FindValueInFile(*content, section, name).value_or(defaultText);
}

bool ProfileFile::WriteNumber(const std::string& key, double value) {
    return WriteText(key, tk::NumberToText(value));
}

double ProfileFile::ReadNumber(const std::string& key, double defaultValue) {
    return tk::TextToNumber(ReadText(key, tk::NumberToText(defaultValue)));
}

bool ProfileFile::WriteBool(const std::string& key, bool value) {
    return WriteText(key, value ? kTrue : kFalse);
}

bool ProfileFile::ReadBool(const std::string& key, bool defaultValue) {
    return ReadText(key, defaultValue ? kTrue : kFalse) == kTrue;
}
