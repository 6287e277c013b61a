#pragma once
// The notification icon's record, laid out as the shell's ANSI icon record.

#include <array>
#include <cstdint>

// The notification icon's record, laid out as the shell's ANSI icon record (488 bytes, the
// form that ends with the balloon fields); every field starts out zero.
struct TrayIcon {
    std::uint32_t size = 0;
    std::uintptr_t window = 0;
    std::uint32_t identifier = 0;
    std::uint32_t flags = 0;
    std::uint32_t callbackMessage = 0;
    std::uintptr_t icon = 0;
    std::array<char, 128> tip{};
    std::uint32_t state = 0;
    std::uint32_t stateMask = 0;
    std::array<char, 256> balloonText{};
    std::uint32_t balloonTimeout = 0;
    std::array<char, 64> balloonTitle{};
    std::uint32_t balloonFlags = 0;
};
