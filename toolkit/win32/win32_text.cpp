#include "toolkit/win32/win32_text.h"

#include <optional>
#include <vector>

#include "toolkit/encoding.h"

namespace tk::win32 {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

std::wstring AsWide(const std::u16string& text) {
    return {text.begin(), text.end()};
}

std::optional<wchar_t> SingleUnit(std::string_view gbk) {
    auto wide = GbkToUtf16(gbk);
    if (!wide || wide->size() != 1) return std::nullopt;
    return static_cast<wchar_t>((*wide)[0]);
}

}  // namespace

std::wstring ToWide(const std::string& gbk) {
    if (auto whole = GbkToUtf16(gbk)) return AsWide(*whole);
    // Invalid bytes somewhere: convert character by character.
    std::wstring result;
    for (size_t i = 0; i < gbk.size();) {
        auto byte = static_cast<unsigned char>(gbk[i]);
        size_t length = IsLeadByte(byte) && i + 1 < gbk.size() ? 2 : 1;
        auto unit = SingleUnit(std::string_view(gbk).substr(i, length));
        if (!unit && length == 2) {
            length = 1;
            unit = SingleUnit(std::string_view(gbk).substr(i, 1));
        }
        result.push_back(unit.value_or(kReplacement));
        i += length;
    }
    return result;
}

std::string ToGbk(const std::wstring& wide) {
    std::u16string text(wide.begin(), wide.end());
    if (auto whole = Utf16ToGbk(text)) return *whole;
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                    text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) {
            ++i;  // GBK has nothing outside the basic plane
            result.push_back('?');
            continue;
        }
        auto one = Utf16ToGbk(std::u16string_view(&text[i], 1));
        result += one ? *one : std::string("?");
    }
    return result;
}

std::string WindowTextOf(HWND window) {
    int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    int copied = GetWindowTextW(window, buffer.data(), length + 1);
    if (copied <= 0) return {};
    return ToGbk(std::wstring(buffer.data(), static_cast<size_t>(copied)));
}

bool SetWindowTextOf(HWND window, const std::string& gbk) {
    return SetWindowTextW(window, ToWide(gbk).c_str()) != FALSE;
}

int WideIndexOfGbkOffset(HWND window, size_t offset) {
    int length = GetWindowTextLengthW(window);
    if (length <= 0) return 0;
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    int copied = GetWindowTextW(window, text.data(), length + 1);
    size_t bytes = 0;
    int index = 0;
    while (index < copied && bytes < offset) {
        wchar_t unit = text[index];
        // A pair of halves is one '?' in GBK, as ToGbk has it.
        if (IS_HIGH_SURROGATE(unit) && index + 1 < copied && IS_LOW_SURROGATE(text[index + 1])) {
            bytes += 1;
            index += 2;
            continue;
        }
        bytes += GbkCodeOf(unit) > 0xFF ? 2 : 1;
        index += 1;
    }
    return index;
}

int GbkCodeOf(wchar_t unit) {
    if (unit < 0x80) return unit;
    char16_t one = static_cast<char16_t>(unit);
    auto gbk = Utf16ToGbk(std::u16string_view(&one, 1));
    if (!gbk || gbk->empty() || gbk->size() > 2) return '?';
    if (gbk->size() == 1) return static_cast<unsigned char>((*gbk)[0]);
    return (static_cast<unsigned char>((*gbk)[0]) << 8) | static_cast<unsigned char>((*gbk)[1]);
}

wchar_t UnitOfGbkCode(int code) {
    if (code < 0 || code > 0xFFFF) return 0;
    if (code < 0x80) return static_cast<wchar_t>(code);
    std::string bytes;
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    return SingleUnit(bytes).value_or(0);
}

}  // namespace tk::win32
