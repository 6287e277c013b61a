#include "toolkit/win32/win32_thread_priority.h"

namespace tk::win32 {
namespace {

using JoinTask = HANDLE(WINAPI*)(LPCWSTR, LPDWORD);
using LeaveTask = BOOL(WINAPI*)(HANDLE);

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
    // GetProcAddress returns a generic function pointer: cast through void* to the real type.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// avrt.dll, loaded with the first code and kept: loading and unloading it for every code cost
// milliseconds before the first letter under Wine. Null when it is missing.
HMODULE Avrt() {
    static const HMODULE avrt = LoadLibraryW(L"avrt.dll");
    return avrt;
}

}  // namespace

ThreadPriorityGuard::ThreadPriorityGuard() : previous_(GetThreadPriority(GetCurrentThread())) {
    JoinGamesTask();
    if (previous_ != THREAD_PRIORITY_ERROR_RETURN && previous_ < THREAD_PRIORITY_TIME_CRITICAL) {
        raised_ = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != FALSE;
    }
}

ThreadPriorityGuard::~ThreadPriorityGuard() {
    if (raised_) SetThreadPriority(GetCurrentThread(), previous_);
    if (task_) {
        if (auto leave = Lookup<LeaveTask>(Avrt(), "AvRevertMmThreadCharacteristics")) {
            leave(task_);
        }
    }
}

void ThreadPriorityGuard::JoinGamesTask() {
    if (!Avrt()) return;
    auto join = Lookup<JoinTask>(Avrt(), "AvSetMmThreadCharacteristicsW");
    DWORD taskIndex = 0;
    if (join) task_ = join(L"Games", &taskIndex);
}

}  // namespace tk::win32
