#include "toolkit/own_file_names.h"

#include <cstdio>

namespace tk {
namespace {

constexpr size_t kWriteTempDigits = 8;
// A process id fits in 32 bits on both platforms: at most ten decimal digits.
constexpr size_t kMaxProbeDigits = 10;

bool IsLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string WriteTempName(std::uint32_t value) {
    char digits[kWriteTempDigits + 1];
    std::snprintf(digits, sizeof digits, "%08lx", static_cast<unsigned long>(value));
    return std::string(kWriteTempPrefix) + digits;
}

std::string ProbeName(unsigned long processId) {
    return std::string(kProbePrefix) + std::to_string(processId);
}

bool IsOwnTemporaryName(std::string_view name) {
    if (StartsWith(name, kWriteTempPrefix)) {
        std::string_view digits = name.substr(kWriteTempPrefix.size());
        if (digits.size() != kWriteTempDigits) return false;
        for (char c : digits) {
            if (!IsLowerHexDigit(c)) return false;
        }
        return true;
    }
    if (StartsWith(name, kProbePrefix)) {
        std::string_view digits = name.substr(kProbePrefix.size());
        if (digits.empty() || digits.size() > kMaxProbeDigits || digits[0] == '0') return false;
        for (char c : digits) {
            if (!IsDecimalDigit(c)) return false;
        }
        return true;
    }
    return false;
}

}  // namespace tk
