#include "plugin/EditorScale.h"
#include "ui/LiteContainer.h"
#if !defined(_WIN32)
#include "platform/Kernel.h"
#include "platform/NativeParent.h"
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

double NearestQuarter(double value) {
    return std::floor(value * 4 + 0.5) / 4;
}

// A number as users write it ("1.25", "2"), whatever the host's locale says a decimal
// point is; NaN unless the whole text is one.
double ParseDecimal(const char* text) {
    const char* end = text + std::strlen(text);
    double value = NAN;
    const auto read = std::from_chars(text, end, value);
    return read.ec == std::errc() && read.ptr == end ? value : NAN;
}

// The resolution the editor will be seen at, in dots per inch (0: unknown). Windows: the
// window's (GetDpiForWindow, looked up at run time: older systems lack it), else the
// screen's; Linux: the X server's Xft.dpi on the default display.
double DisplayDpi(void* window) {
#if defined(_WIN32)
    typedef UINT(WINAPI * ForWindow)(HWND);
    static const ForWindow forWindow = [] {
        HMODULE user = GetModuleHandleA("user32.dll");
        return user ? reinterpret_cast<ForWindow>(
                          reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))
                    : nullptr;
    }();
    if (forWindow && window) {
        if (const UINT dpi = forWindow(static_cast<HWND>(window))) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi;
#else
    (void)window;
    return KestrelDisplayDpi();
#endif
}

} // namespace

double KestrelScaleForDpi(double dpi) {
    if (!(dpi > 0)) return 1;
    return std::clamp(NearestQuarter(dpi / 96.0), 1.0, 4.0);
}

double KestrelScaleForFactor(double factor) {
    if (!(factor >= 0.5 && factor <= 8)) return 0;
    return std::clamp(NearestQuarter(factor), 1.0, 4.0);
}

double KestrelFixedScale() {
    for (const char* name : {"KESTREL_UI_SCALE", "GDK_SCALE"}) {
        const char* text = std::getenv(name);
        const double asked = text ? ParseDecimal(text) : NAN;
        if (asked >= 1) return std::min(NearestQuarter(asked), 4.0);
    }
    return 0;
}

double KestrelEditorScale(void* window) {
    const double fixed = KestrelFixedScale();
    return fixed ? fixed : KestrelScaleForDpi(DisplayDpi(window));
}

bool CScaleWatch::FromHost(double factor, double* scale) {
    const double asked = KestrelScaleForFactor(factor);
    if (!asked || KestrelFixedScale()) return false;
    HostSet = true;
    *scale = asked;
    return true;
}

bool CScaleWatch::Changed(HWND window, double current, double* scale) {
    // A DPI message to any editor of the process makes every open one look at once: the
    // count is all a window procedure can safely leave behind for its session.
    const unsigned long messages = CLiteContainer::DpiMessages();
    if (!window || HostSet || (messages == Messages && GetTickCount() - Checked < 1000))
        return false;
    Checked = GetTickCount();
    Messages = messages;
    if (KestrelFixedScale()) return false;
#if defined(_WIN32)
    *scale = KestrelScaleForDpi(DisplayDpi(window));
#else
    *scale = KestrelScaleForDpi(KestrelNativeParentDpi(window));
#endif
    return *scale != current;
}
