// Links open in the shell's handler for their kind (a browser, a mail program).
#include <windows.h>
// shellapi.h and objbase.h use the types of windows.h.
#include <objbase.h>
#include <shellapi.h>

#include "toolkit/win32/win32_backend.h"
#include "toolkit/win32/win32_text.h"

namespace tk::win32 {
namespace {

// The shell may hand the target to a COM extension, which wants COM on this thread.
class ComApartment {
public:
    ComApartment()
        : initialized_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialized_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_;
};

}  // namespace

void Win32Backend::OpenExternal(const std::string& target) {
    ComApartment com;
    std::wstring file = ToWide(target);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No error box when nothing can open it, and done before the apartment goes away.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);  // a failure is not reported
}

}  // namespace tk::win32
