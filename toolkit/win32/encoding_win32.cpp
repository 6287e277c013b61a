// GBK conversions through the system's code page 936 tables.
#include <windows.h>

#include <climits>

#include "toolkit/encoding.h"

namespace tk {
namespace {

constexpr UINT kGbk = 936;

std::optional<std::u16string> ToUtf16(UINT codePage, std::string_view text) {
    if (text.empty()) return std::u16string();
    if (text.size() > INT_MAX) return std::nullopt;
    int length = static_cast<int>(text.size());
    int needed =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::u16string result(static_cast<size_t>(needed), u'\0');
    int written = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length,
                                      reinterpret_cast<wchar_t*>(result.data()), needed);
    if (written != needed) return std::nullopt;
    return result;
}

std::optional<std::string> FromUtf16(UINT codePage, std::u16string_view text) {
    if (text.empty()) return std::string();
    if (text.size() > INT_MAX) return std::nullopt;
    int length = static_cast<int>(text.size());
    auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    // Code page 936 reports a substituted character; UTF-8 refuses invalid input instead.
    DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
    int needed =
        WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, usedDefaultOut);
    if (needed <= 0 || usedDefault) return std::nullopt;
    std::string result(static_cast<size_t>(needed), '\0');
    int written = WideCharToMultiByte(codePage, flags, wide, length, result.data(), needed, nullptr,
                                      usedDefaultOut);
    if (written != needed || usedDefault) return std::nullopt;
    return result;
}

}  // namespace

std::optional<std::u16string> GbkToUtf16(std::string_view gbk) {
    return ToUtf16(kGbk, gbk);
}

std::optional<std::string> Utf16ToGbk(std::u16string_view utf16) {
    auto gbk = FromUtf16(kGbk, utf16);
    if (!gbk) return std::nullopt;
    auto back = ToUtf16(kGbk, *gbk);
    if (!back || *back != utf16) return std::nullopt;
    return gbk;
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
    auto utf16 = ToUtf16(kGbk, gbk);
    if (!utf16) return std::nullopt;
    return FromUtf16(CP_UTF8, *utf16);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
    auto utf16 = ToUtf16(CP_UTF8, utf8);
    if (!utf16) return std::nullopt;
    return Utf16ToGbk(*utf16);
}

}  // namespace tk
