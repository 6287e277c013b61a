#pragma once
// Owning wrappers for the OS handles the backend creates. Child controls are not wrapped:
// their top-level window destroys them.

#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace tk::win32 {

template <typename Handle, auto Release>
struct HandleCloser {
    using pointer = Handle;
    void operator()(Handle handle) const {
        if (handle) Release(handle);
    }
};

template <typename Handle, auto Release>
using UniqueOsHandle =
    std::unique_ptr<std::remove_pointer_t<Handle>, HandleCloser<Handle, Release>>;

inline void DeleteGdiObject(HGDIOBJ object) {
    DeleteObject(object);
}
inline void DestroyWindowHandle(HWND window) {
    DestroyWindow(window);
}
inline void DestroyIconHandle(HICON icon) {
    DestroyIcon(icon);
}
inline void CloseKernelHandle(HANDLE handle) {
    CloseHandle(handle);
}
inline void UnhookHook(HHOOK hook) {
    UnhookWindowsHookEx(hook);
}

using UniqueFont = UniqueOsHandle<HFONT, DeleteGdiObject>;
using UniqueBitmap = UniqueOsHandle<HBITMAP, DeleteGdiObject>;
using UniqueBrush = UniqueOsHandle<HBRUSH, DeleteGdiObject>;
using UniqueWindow = UniqueOsHandle<HWND, DestroyWindowHandle>;
using UniqueIcon = UniqueOsHandle<HICON, DestroyIconHandle>;
using UniqueKernelHandle = UniqueOsHandle<HANDLE, CloseKernelHandle>;
using UniqueHook = UniqueOsHandle<HHOOK, UnhookHook>;

// A device context taken with GetDC, given back with ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A memory device context compatible with another one.
class MemoryDc {
public:
    explicit MemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
    ~MemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// Selects a GDI object into a device context for one scope.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object)
        : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~SelectedObject() {
        if (old_) SelectObject(dc_, old_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A timer of a window (or of the thread when window is null), killed at scope end.
class UniqueTimer {
public:
    UniqueTimer() = default;
    UniqueTimer(HWND window, UINT_PTR id) : window_(window), id_(id) {}
    ~UniqueTimer() { Reset(); }
    UniqueTimer(UniqueTimer&& other) noexcept : window_(other.window_), id_(other.id_) {
        other.id_ = 0;
    }
    UniqueTimer& operator=(UniqueTimer&& other) noexcept {
        if (this != &other) {
            Reset();
            window_ = other.window_;
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }
    UniqueTimer(const UniqueTimer&) = delete;
    UniqueTimer& operator=(const UniqueTimer&) = delete;

    explicit operator bool() const { return id_ != 0; }
    UINT_PTR Id() const { return id_; }
    void Reset() {
        if (id_) KillTimer(window_, id_);
        id_ = 0;
    }

private:
    HWND window_ = nullptr;
    UINT_PTR id_ = 0;
};

// A file handle, whose empty value is INVALID_HANDLE_VALUE rather than null.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(FileHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // False when closing failed, which for a written file can mean lost data.
    bool Close() {
        if (!Valid()) return true;
        return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
    }

private:
    HANDLE handle_;
};

// A directory search of FindFirstFile, closed at scope end.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (Valid()) FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// A registered window class, unregistered at scope end.
class WindowClass {
public:
    WindowClass() = default;
    WindowClass(ATOM atom, HINSTANCE instance) : atom_(atom), instance_(instance) {}
    ~WindowClass() {
        if (atom_) UnregisterClassW(Name(), instance_);
    }
    WindowClass(WindowClass&& other) noexcept : atom_(other.atom_), instance_(other.instance_) {
        other.atom_ = 0;
    }
    WindowClass& operator=(WindowClass&& other) noexcept {
        std::swap(atom_, other.atom_);
        std::swap(instance_, other.instance_);
        return *this;
    }
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;

    explicit operator bool() const { return atom_ != 0; }
    LPCWSTR Name() const { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom_)); }

private:
    ATOM atom_ = 0;
    HINSTANCE instance_ = nullptr;
};

}  // namespace tk::win32
