#include "toolkit/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

namespace tk {
namespace {

// Files written by one build are read by the other: every build must compile narrow literals
// to the same GBK bytes.
static_assert(std::string_view("真假") == "\xD5\xE6\xBC\xD9",
              "narrow string literals must be compiled to GBK");

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLeadByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

// starts[i] is true where a character begins; a lead byte takes the next byte with it.
std::vector<bool> CharacterStarts(const std::string& text) {
    std::vector<bool> starts(text.size() + 1, false);
    size_t i = 0;
    while (i < text.size()) {
        starts[i] = true;
        i += (IsLeadByte(text[i]) && i + 1 < text.size()) ? 2 : 1;
    }
    starts[text.size()] = true;
    return starts;
}

int ToPosition(size_t index) {
    return index < static_cast<size_t>(INT_MAX) ? static_cast<int>(index) + 1 : -1;
}

// Rough power of ten of the decimal number in text[start, end): positive when its magnitude
// is 1 or more. Only used to tell overflow from underflow.
long DecimalMagnitude(const std::string& text, size_t start, size_t end) {
    long magnitude = 0;
    bool seenNonZero = false, inFraction = false;
    size_t i = start;
    for (; i < end && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            inFraction = true;
        } else if (!seenNonZero) {
            if (text[i] != '0') {
                seenNonZero = true;
                if (!inFraction) magnitude = 1;
            } else if (inFraction) {
                --magnitude;
            }
        } else if (!inFraction) {
            ++magnitude;
        }
    }
    if (i < end) {
        bool negative = text[++i] == '-';
        if (text[i] == '+' || text[i] == '-') ++i;
        long exponent = 0;
        for (; i < end; ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000L);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

}  // namespace

std::string IntegerToText(std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string NumberToText(double value) {
    // to_chars with a precision is printf's %.*g in the "C" locale, whatever the process
    // locale says; the longest %.13g text is well under 32 bytes.
    char buffer[32];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

double TextToNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    const size_t start = i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    size_t end = i;
    // The exponent counts only when digits follow it: "2e" and "2e+" read as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            end = j;
        }
    }

    double value = 0;
    auto result =
        std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large overflows to infinity like strtod; too small underflows to zero.
        value =
            DecimalMagnitude(text, start, end) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

std::int64_t TextToInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate as a negative number so that the most negative value fits; saturate.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        int digit = text[i] - '0';
        if (value < (kMin + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (saturated) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
    if (negative) return value;
    return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

int TextLength(const std::string& text) {
    return text.size() < static_cast<size_t>(INT_MAX) ? static_cast<int>(text.size()) : INT_MAX;
}

std::string TextLeft(const std::string& text, int count) {
    if (count <= 0) return {};
    return text.substr(0, static_cast<size_t>(count));
}

std::string TextRight(const std::string& text, int count) {
    if (count <= 0) return {};
    size_t n = static_cast<size_t>(count);
    return n >= text.size() ? text : text.substr(text.size() - n);
}

// A match must start and end on character boundaries, so that half a double-byte character
// never matches.
int FindFirst(const std::string& text, const std::string& what) {
    if (what.empty() || what.size() > text.size()) return -1;
    auto starts = CharacterStarts(text);
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        if (starts[at] && starts[at + what.size()]) return ToPosition(at);
    }
    return -1;
}

int FindLast(const std::string& text, const std::string& what) {
    if (what.empty() || what.size() > text.size()) return -1;
    auto starts = CharacterStarts(text);
    for (size_t at = text.rfind(what); at != std::string::npos;
         at = at == 0 ? std::string::npos : text.rfind(what, at - 1)) {
        if (starts[at] && starts[at + what.size()]) return ToPosition(at);
    }
    return -1;
}

int ByteCode(const std::string& text, int position) {
    if (position < 1 || static_cast<size_t>(position) > text.size()) return 0;
    return static_cast<signed char>(text[static_cast<size_t>(position) - 1]);
}

bool TextEquals(const std::string& a, const std::string& b) {
    return a == b;
}

}  // namespace tk
