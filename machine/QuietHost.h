// A host that offers a machine nothing but a rate and a block size: no machine info, no
// notes, no bank server, no transport, no automation. The formats that run a machine
// without a host of the framework's (LV2, VST 3, CLAP), the editors' models and the VST 2
// adapter start from it and answer only what they have. Any thread.
#pragma once

#include "machine/Host.h"

class CQuietHost : public CHost {
public:
    int RegisterMachineInfo(CMachineInfo*) override { return StatusNotOffered; }
    int GetNoteFrequency(unsigned int, double*) override { return StatusNotOffered; }
    int GetBankServer(CBankServer**) override { return StatusNotOffered; }
    void SetPropertyAutomated(CMachine*, int, double) override {}
    int GetSamplePosition() override { return 0; }
    double GetBPM() override { return 120.0; }
    double GetTPB() override { return 16.0; }
    int GetSamplesPerTick() override { return 0; }
    bool Supports(ESupports) override { return false; }
    int GetCPUFeatures() override { return 0; }

protected:
    ~CQuietHost() = default;
};
