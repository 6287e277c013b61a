#pragma once
// The text a window of this thread's tooltip controls holds for a control of `root`.

#include <windows.h>
// commctrl.h uses the types of windows.h.
#include <commctrl.h>

#include <iterator>
#include <string>

namespace test_support {

// "" when no tooltip control has a text for it.
inline std::wstring TooltipOf(HWND root, HWND control) {
    struct Search {
        HWND root, control;
        std::wstring tip;
    } search{root, control, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            wchar_t name[64] = {};
            if (!GetClassNameW(hwnd, name, 64) || lstrcmpiW(name, TOOLTIPS_CLASSW) != 0) {
                return TRUE;
            }
            wchar_t text[512] = {};
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = s.root;
            tool.uId = reinterpret_cast<UINT_PTR>(s.control);
            tool.lpszText = text;
            SendMessageW(hwnd, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
            s.tip = text;
            return s.tip.empty();
        },
        reinterpret_cast<LPARAM>(&search));
    return search.tip;
}

}  // namespace test_support
