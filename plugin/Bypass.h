// The host's bypass switch, for the formats that hand it to the plug-in (VST 3, CLAP,
// LV2). A switch fades between the reverb and the dry input over KestrelBypassFadeMs;
// bypassed, the input passes at unity and the machine does no work at all; switched
// back, the machine starts from silence, so no tail from before the bypass comes back.
// The first piece after a start stands where the switch is wanted then, with no fade:
// a plug-in started bypassed passes its input at unity from the first sample.
//   Want, Wanted: any thread (a state load on the UI thread, a point on the audio
//     thread); an atomic, no lock.
//   Start: with processing stopped (activation, a rate); no lock.
//   Run, Tail: the audio thread; nothing allocates, nothing waits.
#pragma once

#include "plugin/BlockSplitter.h"
#include "plugin/HostRules.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

constexpr double KestrelBypassFadeMs = 10.0;

class CBypass {
public:
    void Want(bool bypassed) { Wanted_.store(bypassed, std::memory_order_relaxed); }
    bool Wanted() const { return Wanted_.load(std::memory_order_relaxed); }

    // The fade's length at this rate; the switch stands where it is wanted, with no fade
    // (an activation starts from silence anyway).
    void Start(int rate) {
        const double frames = std::round(KestrelBypassFadeMs * 0.001 * (rate > 0 ? rate : 0));
        Fade = frames >= 1 ? (frames < 1 << 24 ? static_cast<int>(frames) : 1 << 24) : 1;
        Position = Wanted() ? Fade : 0;
        Started = true;
    }

    // Audio thread: the machine's output alone reaches the host (no bypass, no fade).
    bool Out() const { return !Wanted() && Position == 0; }

    // The tail a host should wait for: the machine's, or while bypassed the fade alone.
    double Tail(double machineTail) const { return Wanted() ? Fade : machineTail; }

    // KestrelRunPiece, through the switch: frames [start, start + frames) of the host's
    // channels. The switch is read once, at the piece's start.
    template <typename In, typename Out>
    void Run(CKestrel& machine, In* const* inputs, int inChannels, Out* const* outputs,
             int outChannels, int start, int frames, int* lastBlock = nullptr) {
        const bool bypassed = Wanted();
        const int target = bypassed ? Fade : 0;
        if (Started) Position = target, Started = false;
        if (Position == 0 && !bypassed)
            return KestrelRunPiece(machine, inputs, inChannels, outputs, outChannels, start, frames,
                                   lastBlock);
        if (Position == Fade && !bypassed) machine.Clear(); // back from a bypass: silence first
        const CAudioBuffer* line = machine.Ports[0]->AudioBuffer;
        const CAudioBuffer* wet = machine.Ports[1]->AudioBuffer;
        const int hold = std::max(1, std::min(line->Capacity(), wet->Capacity()));
        for (int done = 0; done < frames;) {
            const int at = start + done;
            if (Position == target && bypassed)
                return PassThrough(inputs, inChannels, outputs, outChannels, at, frames - done);
            if (Position == target) // faded in: the reverb alone from here
                return KestrelRunPiece(machine, inputs, inChannels, outputs, outChannels, at,
                                       frames - done, lastBlock);
            // One block of the machine, which leaves its input (the dry signal, as doubles)
            // in the line buffer, mixed with its output frame by frame: through the buffers
            // even while the machine sleeps.
            const int n = std::min(frames - done, hold);
            KestrelRunPiece(static_cast<CMachine&>(machine), machine.Ports[0]->AudioBuffer,
                            machine.Ports[1]->AudioBuffer, inputs, inChannels, outputs, outChannels,
                            at, n, lastBlock);
            for (int i = 0; i < n; i++) {
                Position += Position < target ? 1 : Position > target ? -1 : 0;
                const double g = Gain(Position);
                for (int c = 0; c < 2 && c < outChannels; c++) {
                    Out* y = outputs ? outputs[c] : nullptr;
                    if (!y) continue;
                    const double dry = (c == 0 ? line->Left : line->Right)[i];
                    const double w = (c == 0 ? wet->Left : wet->Right)[i];
                    y[at + i] = static_cast<Out>(g == 1 ? dry : g == 0 ? w : g * dry + (1 - g) * w);
                }
            }
            done += n;
        }
    }

private:
    // The dry signal's share at a point of the fade: a raised cosine, so the fade starts
    // and ends with no corner a listener could hear.
    double Gain(int position) const {
        if (position <= 0) return 0;
        if (position >= Fade) return 1;
        return 0.5 - 0.5 * std::cos(3.141592653589793 * position / Fade);
    }

    // The input as it came; a missing input channel is silence, a missing output is left.
    template <typename In, typename Out>
    static void PassThrough(In* const* inputs, int inChannels, Out* const* outputs, int outChannels,
                            int start, int frames) {
        for (int c = 0; c < 2 && c < outChannels; c++) {
            Out* y = outputs ? outputs[c] : nullptr;
            const In* x = inputs && c < inChannels ? inputs[c] : nullptr;
            if (!y || static_cast<const void*>(x) == static_cast<const void*>(y)) continue;
            for (int i = 0; i < frames; i++)
                y[start + i] = x ? static_cast<Out>(x[start + i]) : Out(0);
        }
    }

    std::atomic<bool> Wanted_{false};
    int Fade = 441;      // frames of a fade at the rate
    int Position = 0;    // 0: the reverb alone; Fade: the dry input alone
    bool Started = true; // no piece has run since Start: the switch jumps
};

// The switch's texts, as hosts show and type them: "Off" and "On" (or 0 and 1).
inline const char* KestrelBypassText(double value) {
    return value >= 0.5 ? "On" : "Off";
}
inline bool KestrelParseBypass(const char* text, double* value) {
    for (int on = 0; on < 2 && text; on++)
        if (!std::strcmp(text, KestrelBypassText(on)) || (text[0] == '0' + on && !text[1]))
            return *value = on, true;
    return false;
}

// A point, the bypass switch's among them (on from 0.5, as a stepped parameter rounds;
// NaN and infinities are no value).
inline void KestrelApplyPoint(CKestrel& machine, CBypass& bypass, int index, double value) {
    if (index != KestrelBypassIndex) return KestrelApplyPoint(machine, index, value);
    if (std::isfinite(value)) bypass.Want(value >= 0.5);
}

// What a process call can tell its host without looking at the samples: the machine
// slept through the block (asleep before and after it, never woken between) with the
// bypass out of the way, so every output sample is zero. Audio thread.
class CKestrelSleepWatch {
public:
    CKestrelSleepWatch(const CKestrel& machine)
        : Before(machine.Asleep()), Wakes(machine.WakeCount()) {}
    bool SleptThrough(const CKestrel& machine, const CBypass& bypass) const {
        return Before && machine.Asleep() && machine.WakeCount() == Wakes && bypass.Out();
    }

private:
    bool Before;
    unsigned Wakes;
};

// A host's input channels (two at most), those it marks silent (bit c of `silent`) left
// out: they read as silence, unread.
template <typename T> struct SKestrelHeard {
    SKestrelHeard(T* const* channels, int count, uint64_t silent) {
        for (int c = 0; c < 2; c++)
            Channels[c] = channels && c < count && !((silent >> c) & 1) ? channels[c] : nullptr;
    }
    T* Channels[2];
};
