#pragma once
// GBK (code page 936) conversions, for use at the edges only: window text, file names.
// Implemented per platform; nullopt when the input has no representation in the target.
// Conversions to GBK also refuse characters that would not convert back to themselves.

#include <optional>
#include <string>
#include <string_view>

namespace tk {

std::optional<std::u16string> GbkToUtf16(std::string_view gbk);
std::optional<std::string> Utf16ToGbk(std::u16string_view utf16);

std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

}  // namespace tk
