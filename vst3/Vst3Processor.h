// The VST 3 component and audio processor: one reverb machine, stereo in and out,
// parameter changes applied at their offsets by splitting the block, and the host's
// bypass switch (parameter 14, after the fourteen), and the program list's parameter (15):
// a program chosen at an offset is its fourteen values set there.
//   UI thread: the IPluginBase and IComponent calls, the bus and setup calls, state.
//   Audio thread: process (allocates nothing, waits for nothing), setProcessing.
// State may come while process runs: values are the machine's atomics.
#pragma once

#include "machine/FixedHost.h"
#include "plugin/BlockSplitter.h"
#include "plugin/Bypass.h"
#include "reverb/Kestrel.h"
#include "vst3/Vst3Audio.h"
#include "vst3/Vst3Connection.h"
#include "vst3/Vst3Object.h"
#include "vst3/Vst3Unheard.h"

#include <atomic>
#include <memory>
#include <vector>

namespace KestrelVst3 {

using namespace Steinberg::Vst;

class CProcessor final : public CObject<IComponent>,
                         public IAudioProcessor,
                         public IProcessContextRequirements,
                         public IConnectionPoint {
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return CObject::addRef(); }
    uint32 PLUGIN_API release() override { return CObject::release(); }

    tresult PLUGIN_API initialize(FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode) override { return kNotImplemented; }
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                  BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override {
        return kNotImplemented;
    }
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                   TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;

    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                         SpeakerArrangement& arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 size) override;
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool) override { return kResultOk; }
    tresult PLUGIN_API process(ProcessData& data) override;
    // Samples until the tail of the current settings has fallen by 90 dB (bypassed: the
    // fade's).
    uint32 PLUGIN_API getTailSamples() override;

    uint32 PLUGIN_API getProcessContextRequirements() override { return 0; }

    // UI thread: the controller's connection; the rate and the token of the values the
    // controller took that this side has not heard yet (CUnheard) travel over it.
    tresult PLUGIN_API connect(IConnectionPoint* other) override;
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override {
        return Link.Disconnect(other);
    }
    tresult PLUGIN_API notify(IMessage*) override { return kResultFalse; }

private:
    void GatherPoints(IParameterChanges* changes, int frames);
    void TellRate() {
        if (RateSet) Link.Send(RateMessage, RateAttribute, Host.Rate);
    }
    // UI thread: the state's values, the controller's unheard ones in place of the machine's.
    std::vector<unsigned char> StateBytes() const;

    CFixedHost Host{44100, 1024}; // the machine's: the last setup's rate and largest block
    std::unique_ptr<CKestrel> Machine;
    CPointList Points; // reserved: process never grows it
    CBypass Bypass;    // parameter KestrelBypassIndex, the host's switch
    // Parameter KestrelProgramIndex: the program last chosen, saved with the state, so
    // that a host sending it again changes nothing. Audio thread; setState too.
    std::atomic<int> Program{0};
    CConnection Link;
    std::shared_ptr<CUnheard> Unheard; // from initialize on
    int64_t UnheardToken = 0;
    bool RateSet = false; // setupProcessing has named a rate: the controller hears of it
};

} // namespace KestrelVst3
