// What a knob and a slider share: a value from 0 to 1, optionally bound to a machine
// property, drawn again when it changes, a tooltip of the property's name and display,
// and a drag that is one gesture for the host (begin edit, automation, end edit, and the
// end even when the control goes mid-drag). UI thread. The value changes and is read
// only under the container's lock; a gesture takes the machine's lock first, then the
// container's: the order every path keeps.
#pragma once

#include "machine/Machine.h"
#include "ui/LiteControl.h"

class CLiteValueControl : public CLiteControl {
public:
    CLiteValueControl(CLiteContainer* container, int x, int y, int width, int height,
                      CMachine* machine, int property, double unbound);
    ~CLiteValueControl(); // an editor closed mid-drag still lets the host's touch go

    // Takes the container's lock: stores and re-renders, no notification.
    void SetValue(double value);
    double GetValue() const;
    // "name display" of the property at this value, to the container.
    void ShowToolTip(double value);

protected:
    // A drag starts; the caller holds the machine's lock and the container's.
    void Grab();
    // After the locks are let go: the host hears the gesture begin.
    void BeginGesture();
    // A bound control's step (locks held): the tooltip, then the automation. False for
    // an unbound control, which handles the step itself.
    bool Automate(double value);
    void EndGesture();

    CMachine* Machine;
    int Property;
    double Value;
    double DragStartValue;
    bool Dragging;
};

// Joins a property's name and the display text of a value, as both controls show it.
void FormatToolTip(CMachine* machine, int property, double value, char* text, int size);
