#pragma once
// Profile files in the two encodings the Windows profile API tells apart: GBK text, and UTF-8
// text behind a byte-order mark (EF BB BF), as text editors save it. Callers always speak GBK;
// a file with the mark is searched and edited in UTF-8 and keeps its mark.

#include <optional>
#include <string>
#include <string_view>

namespace ini {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool HasUtf8Bom(std::string_view file);

// FindValue on a whole file. In a file with the mark, characters that have no GBK spelling
// read as '?', as the Windows API converts them (one per UTF-16 unit), and so does each
// stretch of bytes that is not UTF-8.
std::optional<std::string> FindValueInFile(const std::string& file, const std::string& section,
                                           const std::string& key);

// WithValue on a whole file; nullopt when the file has the mark and a name or the value is
// not GBK text, which has no UTF-8 spelling to store.
std::optional<std::string> FileWithValue(const std::string& file, const std::string& section,
                                         const std::string& key, const std::string& value);

}  // namespace ini
