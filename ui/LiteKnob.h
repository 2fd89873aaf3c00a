// A film-strip knob, optionally bound to a machine property. A drag of 100 pixels
// covers the range; values stay on the strip's frame grid.
#pragma once

#include "ui/LiteValueControl.h"

class CLiteKnob final : public CLiteValueControl {
public:
    CLiteKnob(CLiteContainer* container, CMachine* machine, int property, CFrameBuffer* strip,
              int x, int y, int frameHeight);

    // UI thread. A drag is one gesture: begin edit, automation, end edit.
    void Draw(CFrameBuffer* target) override;
    void OnMouseMove(int x, int y) override;
    void OnLeftButtonDown(int x, int y) override;
    void OnLeftButtonUp(int x, int y) override;

    int GetFrame() const { return static_cast<int>((FrameCount - 1) * GetValue()); }
    int GetFrameCount() const { return FrameCount; }

private:
    CFrameBuffer* Strip;
    int FrameCount;
    int DragStartY;
};
