#pragma once
// INI text as the Windows profile API sees it, on raw bytes (GBK, or UTF-8 for a file with a
// byte-order mark): reading a value and producing the new file content for a write. Pure
// functions: no files, no locale, no conversion.

#include <optional>
#include <string>
#include <string_view>

namespace ini {

// Longest value a read returns (the Windows API's 10240-byte buffer less its terminator).
inline constexpr size_t kMaxValueBytes = 10239;

// How the text builds its multi-byte characters. A GBK trail byte can look like an ASCII
// letter or a ']', so GBK characters are taken whole; no byte of a UTF-8 character is ASCII.
enum class Charset { kGbk, kUtf8 };

// The value of the first matching key in the first matching section, quotes stripped and cut
// to kMaxValueBytes; nullopt when the section or key is missing. Names match without regard
// to ASCII letter case and without surrounding blanks.
std::optional<std::string> FindValue(const std::string& content, const std::string& section,
                                     const std::string& key);

// As FindValue, in text of `charset`, without the cut: the caller converts first.
std::optional<std::string> FindWholeValue(std::string_view content, std::string_view section,
                                          std::string_view key, Charset charset);

// The file content after storing key=value in section: an existing key is replaced in place,
// a new key goes after the section's last entry, a new section at the end of the file. Every
// line not written is kept byte for byte. `content` may be empty (a new file). Names and
// value are in the content's charset.
std::string WithValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value, Charset charset = Charset::kGbk);

}  // namespace ini
