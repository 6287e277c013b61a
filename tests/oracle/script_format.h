#pragma once
// The line format the profile oracle reads and writes. One command or result per line; every
// byte field is "x" followed by lowercase hex, so empty text, blanks, quotes and GBK bytes
// all survive the trip through files and Wine unchanged.
//
// Commands:  O <path>   S <section>   W <key> <value>   R <key> <default>
// Results:   one line per W ("W <0|1> <file bytes>|-" where "-" means no file) and per R
//            ("R <value>"), and a final "E" once every command has run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

inline constexpr char kOpen = 'O';
inline constexpr char kSection = 'S';
inline constexpr char kWrite = 'W';
inline constexpr char kRead = 'R';
inline constexpr char kEnd = 'E';
inline constexpr std::string_view kNoFile = "-";

std::string ToField(std::string_view bytes);
// nullopt when the field is not "x" followed by an even number of hex digits.
std::optional<std::string> FromField(std::string_view field);

// Splits at single spaces; a trailing CR (from a CR LF file) is dropped first.
std::vector<std::string> SplitLine(std::string_view line);

// Leading bytes 1 to 32 removed, as the program does before every read.
std::string WithoutLeadingControls(const std::string& text);

}  // namespace oracle
