#pragma once
// Text at the Win32 edge: GBK byte text inside, UTF-16 in the W APIs.

#include <windows.h>

#include <string>

namespace tk::win32 {

// Bytes that are not valid GBK become U+FFFD, so every text can be shown.
std::wstring ToWide(const std::string& gbk);
// Characters that have no GBK form become '?', as an ANSI window would show them.
std::string ToGbk(const std::wstring& wide);

std::string WindowTextOf(HWND window);
bool SetWindowTextOf(HWND window, const std::string& gbk);
// Where in the window's UTF-16 text the character starts that starts at this byte offset of
// WindowTextOf's text; the end for an offset past it.
int WideIndexOfGbkOffset(HWND window, size_t offset);

// The GBK code of one typed UTF-16 unit: the byte for one-byte characters, lead*256+trail for
// double-byte ones, '?' when GBK has no such character.
int GbkCodeOf(wchar_t unit);
// The UTF-16 unit for a GBK code; 0 when the code names no character.
wchar_t UnitOfGbkCode(int code);

}  // namespace tk::win32
