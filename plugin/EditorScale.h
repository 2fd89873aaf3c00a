// The scale an editor is shown at: any quarter from 1 to 4. UI thread; no lock.
//
// Where it comes from, first first: KESTREL_UI_SCALE, then GDK_SCALE (a user's fixed
// choice, which nothing overrides), then the host's scale call, then the desktop (the
// DPI of the editor's window on Windows, the X server's Xft.dpi on Linux).
#pragma once

#include "platform/Win32.h"
#include "ui/LiteContainer.h" // KestrelScaledLength

// The nearest quarter to dpi / 96 (halves up), from 1 to 4; 1 for an unknown (0, NaN or
// negative) resolution.
double KestrelScaleForDpi(double dpi);
// A host's factor as a scale: the nearest quarter, clamped to 1 … 4; 0 (refused) for a
// factor that cannot be a scale (NaN, infinite, below 0.5 or above 8): a host that sends
// 100 for 100 % is refused rather than shown at 4×.
double KestrelScaleForFactor(double factor);
// The scale the user fixed (KESTREL_UI_SCALE, else GDK_SCALE: "1.25" or "2", read without
// the locale), clamped to 4; 0 when neither holds a number of at least 1.
double KestrelFixedScale();
// The scale to open at on this desktop: the fixed one, else the desktop's (window: the
// host's or the editor's HWND on Windows, whose DPI counts; unused on Linux).
double KestrelEditorScale(void* window);

// An open editor's scale as the desktop changes: on Linux the Xft.dpi of its own
// connection, on Windows the DPI of its window, looked at once a second, and at once when
// a window of the editor has been told that its DPI changed. A scale the user fixed or
// the host gave is never changed by the desktop.
class CScaleWatch {
public:
    // The host's call: the scale it asks for (a factor, as KestrelScaleForFactor); false
    // when refused, or when the user's fixed scale overrides hosts. From then on the
    // desktop is not followed.
    bool FromHost(double factor, double* scale);
    bool HostGiven() const { return HostSet; }
    // Whether the desktop now asks for another scale than current (the new one in *scale).
    // window: the editor's native parent on Linux, its HWND on Windows.
    bool Changed(HWND window, double current, double* scale);

private:
    DWORD Checked = 0;          // GetTickCount of the last look
    unsigned long Messages = 0; // the DPI messages seen by then
    bool HostSet = false;
};
