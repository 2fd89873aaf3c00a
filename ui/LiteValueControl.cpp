/*
 * Holds a control's value and the bookkeeping of a drag. Grab records the start and shows the
 * tooltip, BeginGesture and EndGesture bracket the host's edit, and Automate sends each step of a
 * bound control to its machine.
 */
#include "ui/LiteValueControl.h"
#include "ui/LiteContainer.h"

#include <cstdio>

// The machine must not be null; snprintf truncates the text to size and terminates it.
void FormatToolTip(CMachine* machine, int property, double value, char* text, int size) {
    char name[MachineTextSize] = "", display[MachineTextSize] = "";
    machine->GetPropertyName(property, name);
    machine->GetPropertyValueDisplay(property, value, display);
    std::snprintf(text, static_cast<size_t>(size), "%s %s", name, display);
}

// A bound control starts from the machine's current property value, an unbound one from the value
// its class passes.
CLiteValueControl::CLiteValueControl(CLiteContainer* container, int x, int y, int width, int height,
                                     CMachine* machine, int property, double unbound)
    : CLiteControl(container, x, y, width, height), Machine(machine), Property(property),
      Value(machine ? machine->GetProperty(property) : unbound), DragStartValue(0),
      Dragging(false) {}

CLiteValueControl::~CLiteValueControl() {
    EndGesture();
}

void CLiteValueControl::SetValue(double value) {
    // The editor's idle sets values (from its model) while the window's own messages
    // draw and drag.
    CMutexLock lock(Container);
    if (value == Value) return; // the same picture: nothing to redraw
    Value = value;
    Container->Render(X, Y, Width, Height);
}

double CLiteValueControl::GetValue() const {
    CMutexLock lock(Container);
    return Value;
}

void CLiteValueControl::ShowToolTip(double value) {
    char text[128];
    FormatToolTip(Machine, Property, value, text, sizeof text);
    Container->ShowToolTip(this, text);
}

void CLiteValueControl::Grab() {
    DragStartValue = Value;
    Dragging = true;
    if (Machine) ShowToolTip(Value);
}

void CLiteValueControl::BeginGesture() {
    if (Machine) Machine->BeginPropertyEdit(Property);
}

bool CLiteValueControl::Automate(double value) {
    if (!Machine) return false;
    ShowToolTip(value);
    Machine->SetPropertyAutomated(Property, value);
    return true;
}

void CLiteValueControl::EndGesture() {
    // Dragging is cleared first, so a second call, such as the destructor's after a finished drag,
    // does nothing.
    if (!Dragging) return;
    Dragging = false;
    if (Machine) Machine->EndPropertyEdit(Property);
}
