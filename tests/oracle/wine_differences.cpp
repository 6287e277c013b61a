#include "tests/oracle/wine_differences.h"

#include <string_view>

#include "tests/oracle/script_format.h"

namespace differential {

namespace {

constexpr size_t kMaxValueBytes = 10239;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLeadByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xfe;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool HasOuterBlanks(const std::string& text) {
    return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
}

// Position of the last ']' that is a character of its own, not a trail byte.
size_t LastClosingBracket(std::string_view line) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (IsLeadByte(line[i]) && i + 1 < line.size()) {
            ++i;
        } else if (line[i] == ']') {
            found = i;
        }
    }
    return found;
}

std::string RewrittenLine(std::string_view line) {
    line = Trimmed(line);
    if (line.empty()) return "";
    if (line.front() == '[') {
        const size_t close = LastClosingBracket(line);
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

// (f): both returned the default; Wine without its trailing blanks.
bool IsDefaultAsGiven(const std::string& defaultText, const std::string& ours,
                      const std::string& wine) {
    if (ours != defaultText || wine.size() >= ours.size()) return false;
    std::string_view kept(ours);
    while (kept.size() > wine.size() && IsBlank(kept.back())) kept.remove_suffix(1);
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
    std::string rewritten;
    size_t start = 0;
    while (start < file.size()) {
        size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        std::string_view line(file.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string kept = RewrittenLine(line);
        if (!kept.empty()) rewritten += kept + "\r\n";
        start = end + 1;
    }
    return rewritten;
}

}  // namespace differential
