/*
 * Maps the thumb's position along Travel pixels to a value from 0 to 1 and back. A press on the
 * thumb starts a drag measured from where it began. Each move then either automates the bound
 * property, or stores the value, redraws and tells the container.
 */
#include "ui/LiteSlider.h"
#include "ui/LiteContainer.h"

#include <algorithm>

// Travel is the length less the thumb's size, the pixels the thumb can move: a 120-pixel length
// with a 20-pixel thumb gives 100.
CLiteSlider::CLiteSlider(CLiteContainer* container, int x, int y, int length, bool vertical,
                         CFrameBuffer* thumb, CMachine* machine, int property)
    : CLiteValueControl(container, x, y, vertical ? thumb->GetWidth() : length,
                        vertical ? length : thumb->GetHeight(), machine, property, 0.0),
      Thumb(thumb), Track(nullptr),
      Travel(length - (vertical ? thumb->GetHeight() : thumb->GetWidth())), DragStart(0),
      TrackOffset(0), Vertical(vertical) {}

CLiteSlider::CLiteSlider(CLiteContainer* container, int x, int y, int length, int trackOffset,
                         CFrameBuffer* thumb, CFrameBuffer* track, CMachine* machine, int property)
    : CLiteValueControl(container, x, y + trackOffset, length, thumb->GetHeight(), machine,
                        property, 0.0),
      Thumb(thumb), Track(track), Travel(length - thumb->GetWidth()), DragStart(0),
      TrackOffset(trackOffset), Vertical(false) {}

int CLiteSlider::ThumbX() const {
    return Vertical ? X : X + static_cast<int>(Travel * Value);
}

int CLiteSlider::ThumbY() const {
    // Vertical sliders put 1 at the top: with Travel 100, a value of 0.25 draws the thumb at Y +
    // 75.
    return Vertical ? Y + Travel - static_cast<int>(Travel * Value) : Y;
}

void CLiteSlider::Draw(CFrameBuffer* target) {
    if (Track) Track->Draw(target, X, Y - TrackOffset, 0, 0, Track->GetWidth(), Track->GetHeight());
    if (Vertical)
        Thumb->Draw(target, ThumbX(), ThumbY(), 0, 0, Width, Thumb->GetHeight());
    else
        Thumb->Draw(target, ThumbX(), ThumbY(), 0, 0, Thumb->GetWidth(), Height);
}

void CLiteSlider::OnLeftButtonDown(int x, int y) {
    bool grabbed = false;
    {
        // Machine first, then the container: the order every path keeps.
        CMutexLock machine(Machine);
        CMutexLock container(Container);
        const bool onThumb = Vertical ? ThumbY() <= y && y < ThumbY() + Thumb->GetHeight()
                                      : ThumbX() <= x && x < ThumbX() + Thumb->GetWidth();
        // The locks are let go on this return, so no gesture begins.
        if (!onThumb) return; // elsewhere on the slider: no jump to the click
        DragStart = Vertical ? y : x;
        SetCapture();
        Grab();
        grabbed = true;
        if (!Machine) Container->OnLiteSliderDown(this, Value);
    }
    if (grabbed) BeginGesture();
}

void CLiteSlider::OnMouseMove(int x, int y) {
    if (!Dragging || Travel <= 0) return;
    const int delta = Vertical ? DragStart - y : x - DragStart;
    // With Travel 200, a 50-pixel drag adds 0.25 to the value at the press, clamped to 0..1.
    const double v = std::clamp(static_cast<double>(delta) / Travel + DragStartValue, 0.0, 1.0);
    CMutexLock machine(Machine);
    CMutexLock container(Container);
    if (v == Value) return;
    if (!Automate(v)) {
        // Unbound: the slider stores the value and redraws itself, then reports the new value to
        // the container.
        Value = v;
        Container->Render(X, Y, Width, Height);
        Container->OnLiteSliderChange(this, v);
    }
}

void CLiteSlider::OnLeftButtonUp(int, int) {
    if (!Dragging) return;
    ReleaseCapture();
    EndGesture();
}
