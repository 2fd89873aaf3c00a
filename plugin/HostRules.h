// The rules every format applies to what its host hands it, each written once: the rate
// a host names, a parameter value, and running a block of the host's channels through
// the machine. Any thread (RunPiece: the audio thread); no lock; nothing allocates.
#pragma once

#include "machine/AudioBuffer.h"
#include "machine/Machine.h"
#include "machine/Port.h"
#include "reverb/Kernels.h"
#include "reverb/Kestrel.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The rate a host names, as the machine takes it: truncated toward zero (hosts send
// 44100.0), and anything that is not a positive number within int's range is no rate at
// all (0), which the machine survives.
inline int KestrelHostRate(double rate) {
    return rate > 0 && rate < 2147483520.0 ? static_cast<int>(rate) : 0;
}

// A parameter value from a host: KestrelHostValue, beside the parameters' table.

// A change is one a float can hold: hosts that keep their controls in floats send a
// value in force (0.7) back as 0.69999998…, and VST 2 and LV2 carry floats, so no
// format may take that for a change if all are to give the same samples.
inline bool KestrelIsChange(double current, double value) {
    return static_cast<float>(current) != static_cast<float>(value);
}

// Runs frames [start, start + frames) of a host's channels through a machine's stereo
// ports as one block (two channels each way at most; a missing input channel reads
// silence, a missing output is left alone; a machine without one of the ports skips
// it), in pieces its buffers hold should a host bring more than it announced. In and out
// may be the same memory. lastBlock, where the caller keeps it, is the block size the
// machine was last told, so that it is told only of a change.
template <typename In, typename Out>
void KestrelRunPiece(CMachine& machine, CAudioBuffer* line, const CAudioBuffer* result,
                     In* const* inputs, int inChannels, Out* const* outputs, int outChannels,
                     int start, int frames, int* lastBlock = nullptr) {
    const int hold =
        std::min(line ? line->Capacity() : frames, result ? result->Capacity() : frames);
    if (hold <= 0) { // buffers that hold nothing: silence, rather than no output at all
        for (int c = 0; c < outChannels && c < 2 && outputs; c++)
            if (outputs[c]) std::fill(outputs[c] + start, outputs[c] + start + frames, Out(0));
        return;
    }
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, hold), at = start + done;
        for (int c = 0; c < 2 && line; c++) {
            const In* x = inputs && c < inChannels ? inputs[c] : nullptr;
            double* to = c == 0 ? line->Left : line->Right;
            if (!x)
                std::fill(to, to + n, 0.0);
            else if constexpr (std::is_same_v<std::remove_cv_t<In>, float>)
                KestrelKernels().Widen(x + at, to, n);
            else
                std::copy(x + at, x + at + n, to);
        }
        if (!lastBlock || *lastBlock != n) machine.SetBlockSamples(n);
        if (lastBlock) *lastBlock = n;
        machine.Work();
        for (int c = 0; c < 2 && c < outChannels && result; c++) {
            Out* y = outputs ? outputs[c] : nullptr;
            const double* from = c == 0 ? result->Left : result->Right;
            if (!y) continue;
            if constexpr (std::is_same_v<std::remove_cv_t<Out>, float>)
                KestrelKernels().Narrow(from, y + at, n);
            else
                std::copy(from, from + n, y + at);
        }
        done += n;
    }
}

// A sleeping machine given silence: a look at the input, the values that changed taken,
// zeros written, and the machine's buffers not touched. False (nothing done) when the
// machine is awake or the input holds sound. Audio thread; tries the machine's lock only
// when a value changed (CKestrel::Idle).
template <typename In, typename Out>
bool KestrelSleepThrough(CKestrel& machine, In* const* inputs, int inChannels, Out* const* outputs,
                         int outChannels, int start, int frames) {
    if (!machine.Asleep()) return false;
    const In* left = inputs && inChannels > 0 ? inputs[0] : nullptr;
    const In* right = inputs && inChannels > 1 ? inputs[1] : nullptr;
    if (!KestrelSilent(left, start, start + frames) || !KestrelSilent(right, start, start + frames))
        return false;
    machine.Idle();
    for (int c = 0; c < 2 && c < outChannels && outputs; c++)
        if (outputs[c]) std::fill(outputs[c] + start, outputs[c] + start + frames, Out(0));
    return true;
}

// The reverb's own ports: stereo in first, stereo out second.
template <typename In, typename Out>
void KestrelRunPiece(CKestrel& machine, In* const* inputs, int inChannels, Out* const* outputs,
                     int outChannels, int start, int frames, int* lastBlock = nullptr) {
    if (KestrelSleepThrough(machine, inputs, inChannels, outputs, outChannels, start, frames))
        return;
    KestrelRunPiece(static_cast<CMachine&>(machine), machine.Ports[0]->AudioBuffer,
                    machine.Ports[1]->AudioBuffer, inputs, inChannels, outputs, outChannels, start,
                    frames, lastBlock);
}
