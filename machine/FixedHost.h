// A quiet host whose rate and block size its owner sets: for the format adapters that
// run a machine without a host of the framework's (LV2, VST 3, CLAP). No automation goes
// through it: those formats' editors report gestures their own way. Any thread; the
// owner sets the values before the machine is built or has its rate changed.
#pragma once

#include "machine/QuietHost.h"

class CFixedHost final : public CQuietHost {
public:
    CFixedHost(int rate, int block) : Rate(rate), Block(block) {}
    int GetSampleRate() override { return Rate; }
    int GetBlockSamples() override { return Block; }

    int Rate;  // Hz
    int Block; // frames
};
