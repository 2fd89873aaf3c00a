// One native window holding lightweight controls. It keeps a frame of its whole
// client area; Render redraws a rectangle (background, then every visible control
// touching it, in list order) and hands it to the back buffer and the screen, all
// under the container's lock. The lock order is always the machine's, then this one.
#pragma once

#include "machine/Mutex.h"
#include "ui/Control.h"
#include "ui/LiteControl.h"

#include <memory>

class CAreaScaler;
class CBackBuffer;

// A length of the frame at a scale, as the window has it: halves rounded up (430 at 1.25
// is 538). Any thread; no lock.
int KestrelScaledLength(int length, double scale);

class CLiteSlider;
class CLiteButton;

class CLiteContainer : public CControl, public CMutex {
public:
    // Throws "CLiteContainer : Invalid Background Picture" for a picture of another
    // size or with alpha.
    CLiteContainer(HWND parent, int width, int height, CFrameBuffer* background);
    CLiteContainer(CControl* parent, int width, int height, CFrameBuffer* background);
    ~CLiteContainer() override;

    void OnPaint() override;
    void OnLeftButtonDown(int x, int y) override;
    void OnLeftButtonUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnLeftButtonDoubleClick(int x, int y) override;
    void DrawControl() override;
    // The frame keeps its size whatever the window's: SetScale sizes both.
    void OnResize(int width, int height) override;
    // Counts the DPI messages (see DpiMessages); the rest goes to the control's own.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Callbacks of the controls; an editor overrides them.
    virtual void OnLiteSliderDown(CLiteSlider* slider, double value);
    virtual void OnLiteSliderChange(CLiteSlider* slider, double value);
    virtual void OnButtonClick(CLiteButton* button);
    virtual void ShowToolTip(CLiteControl* control, const char* text);
    virtual void DrawBackground(int left, int top, int right, int bottom, int width, int height);

    // UI thread; no lock (the list changes only while the editor is built or torn down).
    void AddControl(CLiteControl* control);
    void RemoveControl(CLiteControl* control);
    void SetCapture(CLiteControl* control);
    void ReleaseCapture(CLiteControl* control);
    CLiteControl* ControlAt(int x, int y);
    // UI thread; takes the container's lock for the whole redraw (the controls read
    // only what the UI thread itself wrote).
    void Render(int x, int y, int width, int height);
    void Render();

    // UI thread; takes the container's lock. Shows the frame at a scale from 1 to 4 in
    // quarters (others are clamped, then rounded to the nearest) in a window that large:
    // at a whole number every pixel is a scale × scale block; between them each window
    // pixel is the mean of the frame's area it covers, the window round(width × scale)
    // × round(height × scale), halves up. The mouse is mapped back to the frame pixel
    // under the window pixel's centre: the controls go on drawing and hit-testing in the
    // frame's own pixels.
    void SetScale(double scale);
    double GetScale() const { return Scale; }

    // Any thread: how many DPI-change messages windows of this kind have had in the
    // process (WM_DPICHANGED to a top-level, WM_DPICHANGED_AFTERPARENT to a child): a
    // session that saw the count change looks at its window's DPI again.
    static unsigned long DpiMessages();

    CFrameBuffer* GetFrame() { return Frame; }
    CLiteControl* GetFirstControl() { return FirstControl; }
    CLiteControl* GetCaptured() { return Captured; }

private:
    void Build(CFrameBuffer* background);
    // The whole frame, or window pixels of the given frame rectangle, to the back buffer.
    void Present(int left, int top, int width, int height);
    int ToFrameX(int x) const;
    int ToFrameY(int y) const;

    CFrameBuffer* Background;
    CFrameBuffer* Frame;
    CLiteControl* FirstControl;
    CLiteControl* Captured;
    double Scale;
    std::unique_ptr<CAreaScaler> Scaler;  // between whole-number scales only
    std::unique_ptr<CBackBuffer> Staging; // with the scaler: what its pixels pass through
};
