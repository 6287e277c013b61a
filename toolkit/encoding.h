#pragma once
// GBK (code page 936) conversions, for use at the edges only: window text, file names.
// Implemented per platform; nullopt when the input has no representation in the target.

#include <optional>
#include <string>
#include <string_view>

namespace tk {

std::optional<std::u16string> GbkToUtf16(std::string_view gbk);
std::optional<std::string> Utf16ToGbk(std::u16string_view utf16);

}  // namespace tk
