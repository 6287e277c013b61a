#pragma once
// What a Win32 window asks of the backend that made it: to know its handle while it lives,
// to destroy it outside the message it is handling, and to hear that the session ends.
// The backend implements it; the window knows nothing else of it.

#include <windows.h>

namespace tk::win32 {

class Win32WindowHost {
public:
    // WM_ENDSESSION with wParam TRUE: the program ends before the message returns.
    virtual void OnSessionEnding() = 0;
    virtual void Adopt(HWND window) = 0;
    virtual void Forget(HWND window) = 0;
    virtual void DestroyLater(HWND window) = 0;

protected:
    ~Win32WindowHost() = default;
};

}  // namespace tk::win32
