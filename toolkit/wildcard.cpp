#include "toolkit/wildcard.h"

#include <cstdint>
#include <vector>

namespace tk {
namespace {

// One character per element: a single byte, or lead << 8 | trail for a double-byte
// character; ASCII letters folded to upper case.
std::vector<std::uint16_t> Characters(std::string_view text) {
    std::vector<std::uint16_t> chars;
    chars.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < text.size()) {
            chars.push_back(
                static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(text[i + 1])));
            ++i;
        } else {
            if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 'a' + 'A');
            chars.push_back(byte);
        }
    }
    return chars;
}

bool Match(const std::vector<std::uint16_t>& pattern, const std::vector<std::uint16_t>& name) {
    // Greedy matching that backtracks only to the last '*': linear for usual patterns.
    size_t p = 0, n = 0;
    size_t starP = SIZE_MAX, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != SIZE_MAX) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    auto chars = Characters(name);
    if (Match(Characters(pattern), chars)) return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        return Match(Characters(pattern.substr(0, pattern.size() - 2)), chars);
    }
    return false;
}

}  // namespace tk
