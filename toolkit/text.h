#pragma once
// Text and number services on GBK byte text: lengths and positions count bytes, positions
// start at 1, equality is byte for byte.

#include <cstdint>
#include <string>

namespace tk {

std::string IntegerToText(std::int64_t value);        // decimal
std::string NumberToText(double value);               // "%.13g", independent of the locale
double TextToNumber(const std::string& text);         // longest leading decimal number, else 0
std::int64_t TextToInteger(const std::string& text);  // leading integer, else 0

int TextLength(const std::string& text);
std::string TextLeft(const std::string& text, int count);
std::string TextRight(const std::string& text, int count);
// Position (from 1) of the first/last occurrence of `what`, -1 if absent; a match that would
// start on the trail byte of a double-byte character does not count.
int FindFirst(const std::string& text, const std::string& what);
int FindLast(const std::string& text, const std::string& what);
// Signed code (-128..127) of the byte at a position from 1; 0 outside the text.
int ByteCode(const std::string& text, int position);
bool TextEquals(const std::string& a, const std::string& b);

}  // namespace tk
