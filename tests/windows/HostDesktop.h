// What the Windows test hosts share of a desktop: the host's window an editor goes in,
// the message loop, and a monitor of another resolution (user32's GetDpiForWindow is
// patched in this process to answer what the test says, as it would for an editor whose
// host window moved to such a monitor; the plug-in finds the function the way any caller
// does, so it sees the patched one).
#pragma once

#include <windows.h>

#include <cstring>

// A 430 × 200 window of the host's, shown, for an editor to go in.
inline HWND HostFrame() {
    static const ATOM frameClass = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = DefWindowProcA;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "KestrelTestHost";
        return RegisterClassA(&c);
    }();
    return frameClass
               ? CreateWindowExA(0, "KestrelTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 430,
                                 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)
               : nullptr;
}

// The host's message loop for rounds of 10 ms, calling idle (if any) after each.
template <typename Idle> void PumpMessages(int rounds, Idle idle) {
    for (int i = 0; i < rounds; i++) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        idle();
        Sleep(10);
    }
}

inline void PumpMessages(int rounds) {
    PumpMessages(rounds, [] {});
}

inline UINT FakeDpi = 96;

inline UINT WINAPI FakeDpiForWindow(HWND) {
    return FakeDpi;
}

// From now on every window is at dpi; false when the function cannot be patched.
inline bool SetMonitorDpi(UINT dpi) {
    static bool patched = false;
    FakeDpi = dpi;
    if (patched) return true;
    HMODULE user = GetModuleHandleA("user32.dll");
    void* target =
        user ? reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")) : nullptr;
    if (!target) return false;
    // A jump to ours through a register: mov rax (eax), address; jmp rax (eax).
    const auto to = reinterpret_cast<uintptr_t>(&FakeDpiForWindow);
    unsigned char code[12];
    size_t size = 0;
#if defined(_WIN64)
    code[size++] = 0x48;
#endif
    code[size++] = 0xB8;
    std::memcpy(code + size, &to, sizeof to);
    size += sizeof to;
    code[size++] = 0xFF;
    code[size++] = 0xE0;
    DWORD old = 0;
    if (!VirtualProtect(target, size, PAGE_EXECUTE_READWRITE, &old)) return false;
    std::memcpy(target, code, size);
    VirtualProtect(target, size, old, &old);
    FlushInstructionCache(GetCurrentProcess(), target, size);
    return patched = true;
}
