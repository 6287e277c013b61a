#pragma once
// INI text as the Windows profile API sees it, on raw bytes (GBK inside): reading a value and
// producing the new file content for a write. Pure functions: no files, no locale.

#include <optional>
#include <string>

namespace ini {

// Longest value a read returns (the Windows API's 10240-byte buffer less its terminator).
inline constexpr size_t kMaxValueBytes = 10239;

// The value of the first matching key in the first matching section, quotes stripped and cut
// to kMaxValueBytes; nullopt when the section or key is missing. Names match without regard
// to ASCII letter case and without surrounding blanks.
std::optional<std::string> FindValue(const std::string& content, const std::string& section,
                                     const std::string& key);

// The file content after storing key=value in section: an existing key is replaced in place,
// a new key goes after the section's last entry, a new section at the end of the file. Every
// line not written is kept byte for byte. `content` may be empty (a new file).
std::string WithValue(const std::string& content, const std::string& section,
                      const std::string& key, const std::string& value);

}  // namespace ini
