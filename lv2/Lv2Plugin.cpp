// The reverb as an LV2 plug-in: two audio inputs, two audio outputs, the fourteen
// properties as control ports with the VST parameters' normalised values, so that the
// same values give the same samples in both formats, and the host's bypass switch.
#include "lv2/Lv2Ports.h"
#include "machine/FixedHost.h"
#include "plugin/Bypass.h"
#include "plugin/HostRules.h"
#include "reverb/Kestrel.h"

#include <lv2/core/lv2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

struct SInstance {
    // Frames per Work: run() processes any n_samples in chunks of at most this many,
    // so it never needs a larger buffer than instantiate made.
    static constexpr int Chunk = 1024;

    SInstance(int rate) : Host(rate, Chunk), Machine(&Host, nullptr) {
        Machine.ResizeAudioPorts(Chunk);
        Bypass.Start(rate);
    }

    CFixedHost Host; // instantiate's rate; the DSP side reports no automation
    CKestrel Machine;
    const float* Audio[4] = {}; // in left, in right, out left, out right
    const float* Controls[KestrelPropertyCount] = {};
    const float* Enabled = nullptr; // the lv2:enabled port: absent, the reverb runs
    CBypass Bypass;
    int Block = 0; // frames of the machine's last Work
};

// Instantiation class (the host's main thread, never beside run): allocates the machine.
LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) {
    try {
        return new SInstance(KestrelHostRate(rate));
    } catch (...) {
        return nullptr; // the host reports that the plug-in could not be made
    }
}

// Audio class (may come between runs, on the audio thread): stores a pointer; no lock.
void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto* self = static_cast<SInstance*>(handle);
    if (port < KestrelAudioPorts)
        self->Audio[port] = static_cast<const float*>(data);
    else if (port < KestrelAudioPorts + KestrelPropertyCount)
        self->Controls[port - KestrelAudioPorts] = static_cast<const float*>(data);
    else if (port == KestrelEnabledPort)
        self->Enabled = static_cast<const float*>(data);
}

// Instantiation class: activation starts from silence, as the LV2 facts ask of a
// plug-in's state; no lock, nothing allocated.
void Activate(LV2_Handle handle) {
    auto* self = static_cast<SInstance*>(handle);
    self->Machine.Clear();
    self->Bypass.Start(self->Host.Rate);
}

// Audio thread: allocates nothing, takes only the machine's lock (in Work).
void Run(LV2_Handle handle, uint32_t frames) {
    auto* self = static_cast<SInstance*>(handle);
    CKestrel& machine = self->Machine;
    for (int i = 0; i < KestrelPropertyCount; i++)
        if (const float* control = self->Controls[i]) KestrelApplyPoint(machine, i, *control);
    // The switch's sense is LV2's: above 0 runs; 0 or below bypasses; NaN is no value.
    if (self->Enabled && std::isfinite(*self->Enabled)) self->Bypass.Want(!(*self->Enabled > 0));
    // Inputs are read before outputs are written: a host may pass one buffer as both.
    const float* in[2] = {self->Audio[0], self->Audio[1]};
    float* out[2] = {const_cast<float*>(self->Audio[2]), const_cast<float*>(self->Audio[3])};
    self->Bypass.Run(machine, in, 2, out, 2, 0, static_cast<int>(frames), &self->Block);
}

// Instantiation class: nothing to stop.
void Deactivate(LV2_Handle) {}

// Instantiation class: the machine goes.
void Cleanup(LV2_Handle handle) {
    delete static_cast<SInstance*>(handle);
}

// Discovery class (any thread): no extension.
const void* ExtensionData(const char*) {
    return nullptr;
}

const LV2_Descriptor Descriptor = {KestrelLv2Uri, Instantiate, ConnectPort, Activate,
                                   Run,           Deactivate,  Cleanup,     ExtensionData};

} // namespace

// any thread; no lock.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &Descriptor : nullptr;
}
