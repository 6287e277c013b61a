#include "profile/ini_document.h"

#include <string_view>

namespace ini {
namespace {

// One physical line: [begin, end) is its text, [end, next) its line end (CR LF, LF, CR, or
// nothing on a last line that has none).
struct Line {
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
    bool HasLineEnd() const { return next > end; }
};

class LineReader {
public:
    explicit LineReader(std::string_view content) : content_(content) {}

    bool Next(Line& line) {
        if (pos_ >= content_.size()) return false;
        line.begin = pos_;
        line.end = content_.find_first_of("\r\n", pos_);
        if (line.end == std::string_view::npos) {
            line.end = line.next = content_.size();
        } else {
            line.next = line.end + 1;
            if (content_[line.end] == '\r' && line.next < content_.size() &&
                content_[line.next] == '\n') {
                ++line.next;
            }
        }
        pos_ = line.next;
        return true;
    }

private:
    std::string_view content_;
    size_t pos_ = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The first byte of a double-byte character whose second byte must not be read on its own.
bool IsLeadByte(char c, Charset charset) {
    auto byte = static_cast<unsigned char>(c);
    return charset == Charset::kGbk && byte >= 0x81 && byte <= 0xFE;
}

// GBK trail bytes are 0x40 or above and UTF-8 ones 0x80 or above, so trimming blanks byte by
// byte never cuts a character.
std::string_view Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names match without regard to ASCII letter case; a double-byte character must match
// exactly, since its trail byte may look like a letter.
bool NamesEqual(std::string_view a, std::string_view b, Charset charset) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(a[i], charset) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;   // trimmed section or key name
    std::string_view value;  // trimmed value of an entry
    size_t valueStart = 0;   // offset within the line just after the entry's '='
};

// "[name]" opens a section (the last ']' outside a double-byte character closes it);
// "key=value" is an entry; comment lines (';'), blank lines and anything else are kept but
// never match.
ParsedLine Parse(std::string_view text, Charset charset) {
    ParsedLine parsed;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size() || text[i] == ';') return parsed;
    if (text[i] == '[') {
        size_t close = std::string_view::npos;
        for (size_t j = i + 1; j < text.size(); ++j) {
            if (IsLeadByte(text[j], charset) && j + 1 < text.size()) {
                ++j;
            } else if (text[j] == ']') {
                close = j;
            }
        }
        if (close != std::string_view::npos) {
            parsed.kind = LineKind::Section;
            parsed.name = Trim(text.substr(i + 1, close - i - 1));
        }
        return parsed;
    }
    // '=' is below every trail byte, so a plain search is safe.
    size_t equals = text.find('=', i);
    if (equals == std::string_view::npos) return parsed;
    parsed.kind = LineKind::Entry;
    parsed.name = Trim(text.substr(i, equals - i));
    parsed.value = Trim(text.substr(equals + 1));
    parsed.valueStart = equals + 1;
    return parsed;
}

// Written names and values end at a line break: a value cannot hold one.
std::string_view UpToLineBreak(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

constexpr std::string_view kLineEnd = "\r\n";

struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;              // the matching entry, when keyFound
    size_t keyValueStart = 0;  // its value's offset within the line
    Line lastLine;             // the section's header or last entry, when sectionFound
};

// The first section named `section` and, in it, the first entry named `key`.
Location Locate(std::string_view content, std::string_view section, std::string_view key,
                Charset charset) {
    Location where;
    bool inSection = false;
    LineReader reader(content);
    Line line;
    while (reader.Next(line)) {
        ParsedLine parsed = Parse(content.substr(line.begin, line.end - line.begin), charset);
        if (parsed.kind == LineKind::Section) {
            if (inSection) break;  // only the first matching section counts
            inSection = NamesEqual(parsed.name, section, charset);
            if (inSection) {
                where.sectionFound = true;
                where.lastLine = line;
            }
        } else if (inSection && parsed.kind == LineKind::Entry) {
            where.lastLine = line;
            if (NamesEqual(parsed.name, key, charset)) {
                where.keyFound = true;
                where.keyLine = line;
                where.keyValueStart = parsed.valueStart;
                break;
            }
        }
    }
    return where;
}

}  // namespace

std::optional<std::string> FindValue(const std::string& content, const std::string& section,
                                     const std::string& key) {
    std::optional<std::string> value = FindWholeValue(content, section, key, Charset::kGbk);
    if (value && value->size() > kMaxValueBytes) value->resize(kMaxValueBytes);
    return value;
}

std::optional<std::string> FindWholeValue(std::string_view content, std::string_view section,
                                          std::string_view key, Charset charset) {
    Location where = Locate(content, Trim(section), Trim(key), charset);
    if (!where.keyFound) return std::nullopt;
    std::string_view value =
        Parse(content.substr(where.keyLine.begin, where.keyLine.end - where.keyLine.begin), charset)
            .value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::string WithValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value, Charset charset) {
    std::string_view sectionName = Trim(UpToLineBreak(section));
    std::string_view keyName = Trim(UpToLineBreak(key));
    std::string_view newValue = UpToLineBreak(value);
    std::string_view text(content);
    Location where = Locate(text, sectionName, keyName, charset);

    std::string result;
    result.reserve(content.size() + sectionName.size() + keyName.size() + newValue.size() + 8);
    if (where.keyFound) {
        const Line& line = where.keyLine;
        std::string_view lineText = text.substr(line.begin, line.end - line.begin);
        // The same value again changes nothing, not even the line's own spacing or line end.
        if (Parse(lineText, charset).value == newValue) return std::string(content);
        // Keep the line up to its '=' (indentation and the key's own spelling), then the new
        // value; the line is ours now and ends in CR LF.
        result.append(text.substr(0, line.begin + where.keyValueStart));
        result.append(newValue);
        result.append(kLineEnd);
        result.append(text.substr(line.next));
        return result;
    }
    if (where.sectionFound) {
        const Line& after = where.lastLine;
        result.append(text.substr(0, after.next));
        if (!after.HasLineEnd()) result.append(kLineEnd);
        result.append(keyName).append("=").append(newValue).append(kLineEnd);
        result.append(text.substr(after.next));
        return result;
    }
    result.append(text);
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') result.append(kLineEnd);
    result.append("[").append(sectionName).append("]").append(kLineEnd);
    result.append(keyName).append("=").append(newValue).append(kLineEnd);
    return result;
}

}  // namespace ini
