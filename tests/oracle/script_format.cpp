#include "tests/oracle/script_format.h"

namespace oracle {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ToField(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string field = "x";
    field.reserve(1 + 2 * bytes.size());
    for (unsigned char byte : bytes) {
        field += kDigits[byte >> 4];
        field += kDigits[byte & 0x0f];
    }
    return field;
}

std::optional<std::string> FromField(std::string_view field) {
    if (field.empty() || field[0] != 'x' || field.size() % 2 != 1) return std::nullopt;
    std::string bytes;
    bytes.reserve(field.size() / 2);
    for (size_t i = 1; i < field.size(); i += 2) {
        const int high = HexDigit(field[i]);
        const int low = HexDigit(field[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::vector<std::string> SplitLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t space = line.find(' ', start);
        fields.emplace_back(line.substr(start, space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return fields;
}

std::string WithoutLeadingControls(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[start]);
        if (byte < 1 || byte > 32) break;
        ++start;
    }
    return text.substr(start);
}

}  // namespace oracle
