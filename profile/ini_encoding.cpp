#include "profile/ini_encoding.h"

#include "profile/ini_document.h"
#include "toolkit/encoding.h"

namespace ini {
namespace {

// One character of UTF-8 text, or the longest start of one that the text holds where the
// text is not UTF-8 (at least one byte), following the Unicode standard's table of
// well-formed sequences.
struct Utf8Piece {
    size_t length = 1;
    bool wellFormed = false;
};

Utf8Piece NextUtf8Piece(std::string_view text, size_t at) {
    auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {1, true};
    size_t trailCount = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the first trail byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailCount = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailCount = 2;
        if (lead == 0xE0) low = 0xA0;   // shorter forms
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailCount = 3;
        if (lead == 0xF0) low = 0x90;   // shorter forms
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return {1, false};
    }
    Utf8Piece piece;
    for (size_t i = 0; i < trailCount; ++i) {
        if (at + piece.length >= text.size()) return piece;
        auto trail = static_cast<unsigned char>(text[at + piece.length]);
        if (trail < low || trail > high) return piece;
        low = 0x80;
        high = 0xBF;
        ++piece.length;
    }
    piece.wellFormed = true;
    return piece;
}

// GBK text for UTF-8 text, with '?' for what has no GBK spelling, as the Windows API
// converts: one '?' per UTF-16 unit, so two for a character beyond U+FFFF.
std::string GbkOrQuestionMarks(std::string_view utf8) {
    if (auto whole = tk::Utf8ToGbk(utf8)) return *whole;
    std::string gbk;
    gbk.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        Utf8Piece piece = NextUtf8Piece(utf8, at);
        std::string_view bytes = utf8.substr(at, piece.length);
        at += piece.length;
        if (!piece.wellFormed) {
            gbk += '?';
        } else if (piece.length == 1) {
            gbk += bytes;
        } else if (auto character = tk::Utf8ToGbk(bytes)) {
            gbk += *character;
        } else {
            gbk += piece.length == 4 ? "??" : "?";
        }
    }
    return gbk;
}

}  // namespace

bool HasUtf8Bom(std::string_view file) {
    return file.substr(0, kUtf8Bom.size()) == kUtf8Bom;
}

std::optional<std::string> FindValueInFile(const std::string& file, const std::string& section,
                                           const std::string& key) {
    if (!HasUtf8Bom(file)) return FindValue(file, section, key);
    auto utf8Section = tk::GbkToUtf8(section);
    auto utf8Key = tk::GbkToUtf8(key);
    if (!utf8Section || !utf8Key) return std::nullopt;  // no such name can be in the file
    std::string_view text = std::string_view(file).substr(kUtf8Bom.size());
    auto value = FindWholeValue(text, *utf8Section, *utf8Key, Charset::kUtf8);
    if (!value) return std::nullopt;
    // The cut counts the bytes the caller gets, so it comes after the conversion.
    std::string gbk = GbkOrQuestionMarks(*value);
    if (gbk.size() > kMaxValueBytes) gbk.resize(kMaxValueBytes);
    return gbk;
}

std::optional<std::string> FileWithValue(const std::string& file, const std::string& section,
                                         const std::string& key, const std::string& value) {
    if (!HasUtf8Bom(file)) return WithValue(file, section, key, value);
    auto utf8Section = tk::GbkToUtf8(section);
    auto utf8Key = tk::GbkToUtf8(key);
    auto utf8Value = tk::GbkToUtf8(value);
    if (!utf8Section || !utf8Key || !utf8Value) return std::nullopt;
    std::string_view text = std::string_view(file).substr(kUtf8Bom.size());
    return std::string(kUtf8Bom) +
           WithValue(text, *utf8Section, *utf8Key, *utf8Value, Charset::kUtf8);
}

}  // namespace ini
