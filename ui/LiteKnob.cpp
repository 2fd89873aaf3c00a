/*
 * Draws the frame of a vertical film strip that matches its value, and turns vertical drags into
 * values on the strip's frame grid: automation for a bound knob, a stored value otherwise.
 */
#include "ui/LiteKnob.h"
#include "ui/LiteContainer.h"

CLiteKnob::CLiteKnob(CLiteContainer* container, CMachine* machine, int property,
                     CFrameBuffer* strip, int x, int y, int frameHeight)
    : CLiteValueControl(container, x, y, strip->GetWidth(), frameHeight, machine, property, 0.5),
      Strip(strip), FrameCount(frameHeight > 0 ? strip->GetHeight() / frameHeight : 0),
      DragStartY(0) {}

void CLiteKnob::Draw(CFrameBuffer* target) {
    Strip->Draw(target, X, Y, 0, GetFrame() * Height, Width, Height);
}

void CLiteKnob::OnLeftButtonDown(int, int y) {
    {
        CMutexLock machine(Machine);
        CMutexLock container(Container);
        DragStartY = y;
        Grab();
    }
    SetCapture();
    BeginGesture();
}

void CLiteKnob::OnMouseMove(int, int y) {
    if (!Dragging || FrameCount < 2) return;
    // Upward drags raise the value: with 101 frames, a start at 0.5 and 20 pixels up, f = 100 ×
    // 0.7 = 70, so the value is 0.7.
    int f = static_cast<int>((FrameCount - 1) * ((DragStartY - y) / 100.0 + DragStartValue));
    if (f < 0) f = 0;
    if (f >= FrameCount) f = FrameCount - 1;
    const double value = static_cast<double>(f) / (FrameCount - 1);
    CMutexLock machine(Machine);
    CMutexLock container(Container);
    if (value == Value) return;
    if (!Automate(value)) SetValue(value);
}

void CLiteKnob::OnLeftButtonUp(int, int) {
    ReleaseCapture();
    EndGesture();
}
