// The reverb's parameters, as data: one row each, in the index order every format and
// stored session uses. A parameter added later goes at the end, so no saved index moves.
// Any thread: the tables are constant.
#pragma once

#include <algorithm>
#include <cmath>

enum {
    KestrelSrcLeftX,
    KestrelSrcLeftY,
    KestrelSrcRightX,
    KestrelSrcRightY,
    KestrelDstLeftX,
    KestrelDstLeftY,
    KestrelDstRightX,
    KestrelDstRightY,
    KestrelRoomWidth,
    KestrelRoomHeight,
    KestrelWallAbsorb,
    KestrelFeedback,
    KestrelCutoff,
    KestrelGain,
    KestrelPropertyCount
};

// The full names, in index order: hosts that carry a full name show these.
extern "C" const char* const KestrelPropertyNames[KestrelPropertyCount];

// How a value in [0, 1] is shown and typed.
enum class EKestrelScale {
    Percent,  // "50%": the value × 100, truncated
    Metres,   // "20m": a room's extent, 10 … 30 m
    Cutoff,   // "2000Hz": 440 × 2^(v × (log2(rate / 4 / 440) + 5) − 5), so it follows the rate
    Decibels, // "-3.00dB": 60 v − 40
};

struct SKestrelParameter {
    // At most 7 characters (VST 2's kVstMaxParamStrLen less its terminator), all
    // distinct: hosts that store settings by name (Audacity, MusE) lose a value whose
    // short name another parameter shares.
    const char* ShortName;
    const char* Symbol; // LV2's port symbol: stored in sessions, never to change
    double Default;     // [0, 1]
    EKestrelScale Scale;
};

extern const SKestrelParameter KestrelParameters[KestrelPropertyCount];

// The unit a scale's text ends in ("%", "m", "Hz", "dB").
const char* KestrelScaleUnit(EKestrelScale scale);

// A parameter value from outside (a host, a stored file, a drag): NaN and infinities are
// no value (false); the others are held to [0, 1]. Any thread.
inline bool KestrelHostValue(double value, double* held) {
    if (!std::isfinite(value)) return false;
    *held = std::min(1.0, std::max(0.0, value));
    return true;
}
