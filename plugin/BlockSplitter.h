// Sample-accurate parameter changes for formats that deliver them (VST 3, CLAP): the
// block is split where changes apply, and every piece runs as one block of its own.
// Points closer than KestrelMergeFrames to the first of a run are merged into it with
// the later values, so a ramp of points rebuilds at most once per 32 frames. The
// result is defined by the VST 2 build: the same pieces, with setParameter before
// each, give the same samples. Audio thread; allocates nothing.
#pragma once

#include "plugin/FactoryPresets.h"
#include "plugin/HostRules.h"
#include "reverb/Kestrel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

constexpr int KestrelMergeFrames = 32;

// Points carry the machine's properties and, after them, the host's own switches: the
// bypass (VST 3, CLAP) and the program list (VST 3).
constexpr int KestrelBypassIndex = KestrelPropertyCount;
constexpr int KestrelProgramIndex = KestrelPropertyCount + 1;
constexpr int KestrelPointKinds = KestrelPropertyCount + 2;

struct SParameterPoint {
    int Offset; // frame in the block, 0 … frames − 1
    int Index;  // property
    double Value;
};

// Sorts points by offset, keeping the order of points at one offset (so that a
// parameter's later point still wins), but for a program, which goes first at its offset:
// values a host sends with a program (as it fuzzes or restores every parameter) are the
// values it shows, and they stand over the program's. An insertion sort, which allocates
// nothing and is quick on what hosts send, points in order or nearly.
inline void KestrelSortPoints(SParameterPoint* points, int count) {
    auto before = [](const SParameterPoint& a, const SParameterPoint& b) {
        return a.Offset < b.Offset || (a.Offset == b.Offset && a.Index == KestrelProgramIndex &&
                                       b.Index != KestrelProgramIndex);
    };
    for (int i = 1; i < count; i++) {
        const SParameterPoint p = points[i];
        int j = i;
        for (; j > 0 && before(p, points[j - 1]); j--)
            points[j] = points[j - 1];
        points[j] = p;
    }
}

// A process call's points, gathered from the host's events into storage reserved once.
// When a host sends more than it holds, the latest point of each parameter (by offset,
// then by arrival) is still kept: a parameter ends the block at the value the host's
// automation lane shows, whichever format carried it.
class CPointList {
public:
    // setup (not the audio thread): allocates
    void Reserve(int capacity) {
        Capacity = static_cast<size_t>(std::max(capacity, 1));
        Points.reserve(Capacity + KestrelPointKinds);
    }
    // audio thread, from here on: allocates nothing
    void Clear() {
        Points.clear();
        std::fill(std::begin(Spilled), std::end(Spilled), false);
    }
    // offset: already within the block
    void Add(int offset, int index, double value) {
        if (index < 0 || index >= KestrelPointKinds) return;
        if (Points.size() < Capacity) return Points.push_back({offset, index, value});
        SParameterPoint& latest = Latest[index];
        if (!Spilled[index] || offset >= latest.Offset) latest = {offset, index, value};
        Spilled[index] = true;
    }
    // Sorted by offset, the spilled latest points after those kept at their offset.
    void Finish() {
        for (int i = 0; i < KestrelPointKinds; i++)
            if (Spilled[i]) Points.push_back(Latest[i]);
        KestrelSortPoints(Points.data(), Size());
    }
    const SParameterPoint* Data() const { return Points.data(); }
    int Size() const { return static_cast<int>(Points.size()); }

private:
    std::vector<SParameterPoint> Points;
    size_t Capacity = 0;
    SParameterPoint Latest[KestrelPointKinds] = {};
    bool Spilled[KestrelPointKinds] = {};
};

// points: sorted by offset (stable: a later point of one parameter wins). For each piece
// [start, start + length), apply(index, value) is called for the points applied at its
// start, then run(start, length). A block without points is one piece.
template <typename Apply, typename Run>
void KestrelSplitBlock(const SParameterPoint* points, int count, int frames, Apply apply, Run run) {
    int start = 0, next = 0;
    while (start < frames) {
        // A run of points begins here: it takes every point before start + 32.
        if (next < count && points[next].Offset <= start)
            for (; next < count && points[next].Offset < start + KestrelMergeFrames; next++)
                apply(points[next].Index, points[next].Value);
        const int at =
            next < count ? std::min(std::max(points[next].Offset, start + 1), frames) : frames;
        run(start, at - start);
        start = at;
    }
    for (; next < count; next++) // at or past the end (or a block of no frames)
        apply(points[next].Index, points[next].Value);
}

// Applies a point to the machine. Hosts send the values in force again (at the start of
// playback, after a reload): only a change is one (KestrelIsChange), so a value sent
// twice rebuilds nothing and starts no crossfade.
inline void KestrelApplyPoint(CKestrel& machine, int index, double value) {
    double held = 0;
    if (KestrelHostValue(value, &held) && KestrelIsChange(machine.GetProperty(index), held))
        machine.SetProperty(index, held);
}

// A format's program list: 0, the defaults; 1 + n, factory preset n. A list parameter's
// normalized value is its index over the last index.
constexpr int KestrelProgramCount = KestrelPresetCount + 1;
inline int KestrelProgramOf(double normalized) {
    const double at = std::round(normalized * (KestrelProgramCount - 1));
    return at > 0 ? (at < KestrelProgramCount ? static_cast<int>(at) : KestrelProgramCount - 1) : 0;
}
inline double KestrelProgramValue(int program, int index) {
    return program > 0 && program < KestrelProgramCount ? KestrelPresets[program - 1].Values[index]
                                                        : CKestrel::DefaultValue(index);
}
inline const char* KestrelProgramName(int program) {
    return program > 0 && program < KestrelProgramCount ? KestrelPresets[program - 1].Name
                                                        : "Default";
}

// A program chosen at a point: its fourteen values are points of their own there, the
// same change as a host setting them one by one (one rebuild, one crossfade).
inline void KestrelApplyProgram(CKestrel& machine, int program) {
    for (int i = 0; i < KestrelPropertyCount; i++)
        KestrelApplyPoint(machine, i, KestrelProgramValue(program, i));
}
