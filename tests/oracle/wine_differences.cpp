#include "tests/oracle/wine_differences.h"

#include <string_view>

#include "tests/oracle/script_format.h"

namespace differential {

namespace {

constexpr size_t kMaxValueBytes = 10239;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool HasUtf8Bom(std::string_view file) {
    return file.substr(0, kUtf8Bom.size()) == kUtf8Bom;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLeadByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xfe;
}

// The length of the well-formed UTF-8 character at `at`, or 0.
size_t Utf8CharacterLength(std::string_view text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char trail = static_cast<unsigned char>(text[at + i]);
        if (trail < low || trail > high) return 0;
        low = 0x80;
        high = 0xbf;
    }
    return length;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool HasOuterBlanks(const std::string& text) {
    return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
}

// Position of the last ']' that is a character of its own, not a GBK trail byte (no byte of
// a UTF-8 character is ASCII).
size_t LastClosingBracket(std::string_view line, bool utf8) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (!utf8 && IsLeadByte(line[i]) && i + 1 < line.size()) {
            ++i;
        } else if (line[i] == ']') {
            found = i;
        }
    }
    return found;
}

std::string RewrittenLine(std::string_view line, bool utf8) {
    line = Trimmed(line);
    if (line.empty()) return "";
    if (line.front() == '[') {
        const size_t close = LastClosingBracket(line, utf8);
        if (close != std::string_view::npos) {
            return "[" + std::string(Trimmed(line.substr(1, close - 1))) + "]";
        }
    }
    const size_t equals = line.find('=');  // '=' is never a trail byte
    if (equals == std::string_view::npos) return std::string(line);
    return std::string(Trimmed(line.substr(0, equals))) + "=" +
           std::string(Trimmed(line.substr(equals + 1)));
}

// (e): `ours` is the 10239-byte cut and ends in the first byte of a double-byte character,
// which Wine leaves out.
bool IsWholeCharacterCut(const std::string& ours, const std::string& wine) {
    if (ours.size() != kMaxValueBytes || wine.size() != kMaxValueBytes - 1) return false;
    if (ours.compare(0, wine.size(), wine) != 0) return false;
    size_t i = 0;
    while (i < wine.size()) i += IsLeadByte(ours[i]) ? 2 : 1;
    return i == wine.size() && IsLeadByte(ours.back());
}

// (f): both returned the default; Wine without its trailing spaces (it keeps the first
// character) and then without a pair of enclosing quotes.
bool IsDefaultAsGiven(const std::string& defaultText, const std::string& ours,
                      const std::string& wine) {
    if (ours != defaultText || wine.size() >= ours.size()) return false;
    std::string_view kept(ours);
    while (kept.size() > 1 && kept.back() == ' ') kept.remove_suffix(1);
    if (kept.size() >= 2 && (kept.front() == '"' || kept.front() == '\'') &&
        kept.back() == kept.front()) {
        kept = kept.substr(1, kept.size() - 2);
    }
    return kept == wine;
}

}  // namespace

std::string ReadDisagreement(const ReadNames& names, const std::string& ours,
                             const std::string& wine) {
    // (a)
    if (oracle::WithoutLeadingControls(names.path).empty() ||
        oracle::WithoutLeadingControls(names.section).empty() ||
        oracle::WithoutLeadingControls(names.key).empty()) {
        return ours.empty() ? "" : "a read with an empty name must give the empty text";
    }
    if (ours == wine || IsWholeCharacterCut(ours, wine) ||
        IsDefaultAsGiven(names.defaultText, ours, wine)) {
        return "";
    }
    return "read results differ";
}

bool ComparesRewrittenFiles(const Script& script) {
    for (const PresetFile& preset : script.presets) {
        if (AsWineRewritesIt(preset.bytes) != preset.bytes) return true;
    }
    std::string section;
    for (const Step& step : script.steps) {
        if (step.kind == StepKind::kSection) section = step.first;
        if (step.kind == StepKind::kWrite &&
            (HasOuterBlanks(section) || HasOuterBlanks(step.first) ||
             HasOuterBlanks(step.second))) {
            return true;
        }
    }
    return false;
}

std::string AsWineRewritesIt(const std::string& file) {
    const bool utf8 = HasUtf8Bom(file);
    std::string rewritten(utf8 ? kUtf8Bom : "");
    size_t start = utf8 ? kUtf8Bom.size() : 0;
    while (start < file.size()) {
        size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        std::string_view line(file.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string kept = RewrittenLine(line, utf8);
        if (!kept.empty()) rewritten += kept + "\r\n";
        start = end + 1;
    }
    return rewritten;
}

std::string WithBytesThatAreNotUtf8Merged(const std::string& file) {
    if (!HasUtf8Bom(file)) return file;
    const std::string_view text(file);
    std::string merged;
    bool inStretch = false;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8CharacterLength(text, at);
        if (length == 0 || text.substr(at, length) == kReplacementCharacter) {
            if (!inStretch) merged += kReplacementCharacter;
            inStretch = true;
            at += length == 0 ? 1 : length;
            continue;
        }
        inStretch = false;
        merged += text.substr(at, length);
        at += length;
    }
    return merged;
}

}  // namespace differential
