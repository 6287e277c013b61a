// Fuzzes the INI engine: reads never fail or overrun, and a write with plain names reads
// back and is stable when repeated.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "profile/ini_document.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Names the file format can always hold: printable ASCII other than the syntax characters,
// and complete double-byte characters.
bool IsPlainName(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x81 && byte <= 0xFE) {
            if (i + 1 == name.size()) return false;
            auto trail = static_cast<unsigned char>(name[++i]);
            if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
        } else if (byte < 0x20 || byte >= 0x7F || byte == '=' || byte == '[' || byte == ']' ||
                   byte == ';') {
            return false;
        }
    }
    return true;
}

// What a read returns for a value written as it stands.
std::string ReadBack(const std::string& written) {
    std::string value = Trim(written);
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        value = value.substr(1, value.size() - 2);
    }
    return value.substr(0, ini::kMaxValueBytes);
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string section = input.ConsumeRandomLengthString(64);
    std::string key = input.ConsumeRandomLengthString(64);
    std::string value = input.ConsumeRandomLengthString(512);
    std::string content = input.ConsumeRemainingBytesAsString();

    auto found = ini::FindValue(content, section, key);
    Check(!found || found->size() <= ini::kMaxValueBytes);

    std::string written = ini::WithValue(content, section, key, value);
    auto other = ini::FindValue(written, key, section);
    Check(!other || other->size() <= ini::kMaxValueBytes);

    bool plainValue = value.find_first_of("\r\n") == std::string::npos;
    if (IsPlainName(section) && IsPlainName(key) && !Trim(section).empty() && plainValue) {
        Check(ini::FindValue(written, section, key) == ReadBack(value));
        Check(ini::WithValue(written, section, key, value) == written);
    }
    return 0;
}
