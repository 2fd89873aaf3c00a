/*
 * Hosts lightweight controls in one native window and draws them into a frame of the unscaled
 * size. Render clips a rectangle, paints the background and then each visible control in list
 * order, and Present copies the result to the back buffer: as whole-number blocks, or through the
 * area scaler between quarter scales. Mouse positions are mapped back to frame pixels and go to
 * the captured control, else to the topmost one under the point. Render, OnPaint and SetScale all
 * hold the container's lock.
 */
#include "ui/LiteContainer.h"
#include "graphics/AreaScaler.h"
#include "graphics/BackBuffer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Rounds towards minus infinity for a positive b, where / alone rounds towards zero:
// FloorDivide(-3, 2) is -((3 + 1) / 2) = -2, not -1.
int FloorDivide(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Messages that older headers do not name; both carry nothing we read.
constexpr UINT DpiChanged = 0x02E0, DpiChangedAfterParent = 0x02E3;

// Shared by every container in the process and only ever counted, so relaxed ordering is used.
std::atomic<unsigned long> DpiMessageCount{0};

bool Whole(double scale) {
    return scale == std::floor(scale);
}

} // namespace

CLiteContainer::CLiteContainer(HWND parent, int width, int height, CFrameBuffer* background)
    : CControl(parent, nullptr, "", 0, 0, width, height, true), Background(nullptr), Frame(nullptr),
      FirstControl(nullptr), Captured(nullptr), Scale(1) {
    Build(background);
}

CLiteContainer::CLiteContainer(CControl* parent, int width, int height, CFrameBuffer* background)
    : CControl(parent, "", 0, 0, width, height, true), Background(nullptr), Frame(nullptr),
      FirstControl(nullptr), Captured(nullptr), Scale(1) {
    Build(background);
}

void CLiteContainer::Build(CFrameBuffer* background) {
    Border = false;
    Background = background;
    // Checked after Background is stored and before the frame exists, so a throw leaves no frame
    // behind.
    if (background && (background->GetWidth() != Width || background->GetHeight() != Height ||
                       background->GetAlpha()))
        throw "CLiteContainer : Invalid Background Picture";
    Frame = new CFrameBuffer(Width, Height, false);
    SelfPainting = true;
    Render();
}

CLiteContainer::~CLiteContainer() {
    // Only the frame is owned; the background picture and the controls are not deleted here.
    delete Frame;
}

void CLiteContainer::AddControl(CLiteControl* control) {
    // Appending makes the list order the drawing order, so later controls paint over earlier ones.
    control->LinkAtEnd(&FirstControl);
}

void CLiteContainer::RemoveControl(CLiteControl* control) {
    if (Captured == control) Captured = nullptr; // never route to a control that is gone
    control->Unlink();
}

void CLiteContainer::SetCapture(CLiteControl* control) {
    Captured = control;
    ::SetCapture(Window);
}

void CLiteContainer::ReleaseCapture(CLiteControl* control) {
    // A release from a control that does not hold the capture is ignored, so it cannot drop
    // another control's capture.
    if (Captured != control) return;
    Captured = nullptr;
    ::ReleaseCapture();
}

CLiteControl* CLiteContainer::ControlAt(int x, int y) {
    CLiteControl* found = nullptr;
    for (CLiteControl* c = FirstControl; c; c = c->Next)
        if (c->Input && c->ContainsPoint(x, y)) found = c;
    return found;
}

void CLiteContainer::Render(int x, int y, int width, int height) {
    // The whole redraw, not only the hand-over, holds the lock: the machine pushes values
    // into controls from the audio thread while the window thread paints from the frame.
    CMutexLock lock(this);
    int right = x + width - 1, bottom = y + height - 1;
    if (right >= Width) right = Width - 1;
    if (bottom >= Height) bottom = Height - 1;
    // With x = -5 and width = 10, right is 4 and left 0, so w is 5; a rectangle wholly past the
    // right or bottom edge leaves w or h at zero or less.
    if (right < 0 || bottom < 0) return;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int w = right - left + 1, h = bottom - top + 1;
    if (w <= 0 || h <= 0) return;
    Frame->SetClip(left, top, right, bottom);
    DrawBackground(left, top, right, bottom, w, h);
    for (CLiteControl* c = FirstControl; c; c = c->Next)
        if (c->InRect(left, top, right, bottom) && c->Visible) c->Draw(Frame);
    Present(left, top, w, h);
}

void CLiteContainer::Present(int left, int top, int width, int height) {
    if (!BackBuffer) return;
    if (!Scaler) {
        // Without a scaler the scale is a whole number, so the cast loses nothing; at scale 2 the
        // frame rectangle (10, 20, 5, 5) becomes window pixels (20, 40, 10, 10).
        const int scale = static_cast<int>(Scale);
        Frame->DrawScaled(BackBuffer, top, height, scale);
        BackBuffer->Draw(left * scale, top * scale, width * scale, height * scale);
        return;
    }
    // The filter runs only over the window pixels the rectangle reaches, whole ones.
    int x0, y0, x1, y1;
    Scaler->Reach(left, top, width, height, &x0, &y0, &x1, &y1);
    Frame->DrawFiltered(BackBuffer, Staging.get(), Scaler.get(), x0, y0, x1, y1);
    BackBuffer->Draw(x0, y0, x1 - x0, y1 - y0);
}

void CLiteContainer::SetScale(double scale) {
    // Clamps to 1..4, then rounds to the nearest quarter: 1.3 gives floor(5.2 + 0.5) / 4 = 1.25;
    // NaN counts as 1.
    scale = std::floor(std::clamp(std::isnan(scale) ? 1.0 : scale, 1.0, 4.0) * 4 + 0.5) / 4;
    CMutexLock lock(this);
    if (scale == Scale) return;
    const int width = KestrelScaledLength(Width, scale);
    const int height = KestrelScaledLength(Height, scale);
    // Built before anything changes: a failure leaves the old scale whole.
    auto scaler =
        Whole(scale) ? nullptr : std::make_unique<CAreaScaler>(Width, Height, width, height);
    // At a whole number both stay null, which also drops any scaler left from a fractional scale.
    auto staging = Whole(scale) ? nullptr : std::make_unique<CBackBuffer>(WindowDC, width, height);
    Scale = scale;
    Scaler = std::move(scaler);
    Staging = std::move(staging);
    // The back buffer and the window take the scaled size while Width and Height stay the frame's;
    // Render then refills the whole back buffer.
    if (BackBuffer) BackBuffer->Resize(width, height);
    SetWindowPos(Window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    Render();
}

int KestrelScaledLength(int length, double scale) {
    return static_cast<int>(std::floor(length * scale + 0.5));
}

unsigned long CLiteContainer::DpiMessages() {
    return DpiMessageCount.load(std::memory_order_relaxed);
}

LRESULT CLiteContainer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == DpiChanged || message == DpiChangedAfterParent) {
        DpiMessageCount.fetch_add(1, std::memory_order_relaxed);
        // The child's message stops here with 0; the top-level one still reaches the control's own
        // handler.
        if (message == DpiChangedAfterParent) return 0;
    }
    return CControl::WindowProc(window, message, wParam, lParam);
}

void CLiteContainer::Render() {
    Render(0, 0, Width, Height);
}

void CLiteContainer::DrawBackground(int left, int top, int, int, int width, int height) {
    // The picture wins over the texture and the texture over the colour; with none of them, the
    // frame's pixels stay as they were.
    if (Background)
        Background->Draw(Frame, left, top, left, top, width, height);
    else if (Texture && SelfPainting)
        Texture->TextureFill(Frame, X, Y);
    else if (Colors)
        Frame->Fill(Colors->GetColor(ColorBackground), left, top, width, height);
}

void CLiteContainer::OnPaint() {
    CMutexLock lock(this);
    Present(0, 0, Width, Height);
}

// Floor division keeps negative positions (a drag past the left edge) on the frame's
// grid; between whole scales the pixel under the centre is the one the user sees.
int CLiteContainer::ToFrameX(int x) const {
    // At scale 2, window x = -1 gives frame x -1, where plain division would give 0.
    return Scaler ? Scaler->SourceX(x) : FloorDivide(x, static_cast<int>(Scale));
}

int CLiteContainer::ToFrameY(int y) const {
    return Scaler ? Scaler->SourceY(y) : FloorDivide(y, static_cast<int>(Scale));
}

void CLiteContainer::OnLeftButtonDown(int x, int y) {
    x = ToFrameX(x), y = ToFrameY(y);
    // The captured control gets the press even outside its own area; otherwise the topmost input
    // control under the point gets it, or none does.
    if (CLiteControl* target = Captured ? Captured : ControlAt(x, y))
        target->OnLeftButtonDown(x, y);
}

void CLiteContainer::OnLeftButtonUp(int x, int y) {
    x = ToFrameX(x), y = ToFrameY(y);
    if (CLiteControl* target = Captured ? Captured : ControlAt(x, y)) target->OnLeftButtonUp(x, y);
}

void CLiteContainer::OnMouseMove(int x, int y) {
    x = ToFrameX(x), y = ToFrameY(y);
    if (CLiteControl* target = Captured ? Captured : ControlAt(x, y)) target->OnMouseMove(x, y);
}

void CLiteContainer::OnLeftButtonDoubleClick(int x, int y) {
    OnLeftButtonDown(x, y);
}

void CLiteContainer::DrawControl() {}

void CLiteContainer::OnResize(int, int) {}

void CLiteContainer::OnLiteSliderDown(CLiteSlider*, double) {}

void CLiteContainer::OnLiteSliderChange(CLiteSlider*, double) {}

void CLiteContainer::OnButtonClick(CLiteButton*) {}

void CLiteContainer::ShowToolTip(CLiteControl*, const char*) {}
