// The audio thread allocates nothing: this test program counts the heap calls made
// while a process call runs (support/HeapCounter), with one parameter moved before every block, for
// each of the fourteen, with the editor closed and open. The plug-in is loaded as hosts load it.
#include "support/HeapCounter.h"
#include "support/PluginHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#if defined(KESTREL_LV2_DSP)
#include <lv2/core/lv2.h>
#endif
#if defined(KESTREL_CLAP_FILE)
#include "clap/ClapHost.h"
#include "plugin/FormatIds.h"
#include "vst3/Vst3Host.h"
#endif

namespace {

// Heap calls in `blocks` process calls of `frames` of a constant input, parameter `index`
// (none: -1) set to a new value before each (the value sweeps back and forth over [0, 1]).
template <typename Sample>
long HeapCallsWhileAutomating(AEffect* e, int index, int frames, int blocks,
                              Sample input = Sample(0.1)) {
    std::vector<Sample> l(static_cast<size_t>(frames), input), r(l), ol(l), orr(l);
    Sample* in[2] = {l.data(), r.data()};
    Sample* out[2] = {ol.data(), orr.data()};
    long calls = 0;
    for (int b = 0; b < blocks; b++) {
        const float value = static_cast<float>(b % 20) / 19.0f;
        KestrelHeap::Begin();
        if (index >= 0) e->setParameter(e, index, b % 40 < 20 ? value : 1.0f - value);
        if constexpr (sizeof(Sample) == sizeof(float))
            e->processReplacing(e, in, out, frames);
        else
            e->processDoubleReplacing(e, in, out, frames);
        calls += KestrelHeap::End();
        e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0); // the UI thread may allocate
    }
    return calls;
}

} // namespace

TEST(Heap, NoProcessCallAllocatesUnderAutomationOfAnyParameter) {
    CPluginHost host;
    host.BlockSize = 512;
    for (bool editor : {false, true}) {
        AEffect* e = host.Open();
        ASSERT_NE(e, nullptr);
        if (editor) host.Dispatch(e, effEditOpen, 0, 0, nullptr); // no display: headless
        HeapCallsWhileAutomating<float>(e, 0, 64, 4);             // the first blocks settle
        for (int index = 0; index < 14; index++) {
            EXPECT_EQ(HeapCallsWhileAutomating<float>(e, index, 64, 40), 0)
                << "parameter " << index << (editor ? ", editor open" : "");
            EXPECT_EQ(HeapCallsWhileAutomating<double>(e, index, 37, 10), 0)
                << "parameter " << index << ", double, 37 frames";
            EXPECT_EQ(HeapCallsWhileAutomating<float>(e, index, 512, 5), 0)
                << "parameter " << index << ", 512 frames";
            EXPECT_EQ(HeapCallsWhileAutomating<float>(e, index, 1500, 2), 0)
                << "parameter " << index << ", more frames than the host announced";
        }
        // Silence until long after the gate closes, every parameter moved while asleep,
        // then sound again.
        long asleep = HeapCallsWhileAutomating<float>(e, -1, 512, 600, 0.0f);
        for (int index = 0; index < 14; index++)
            asleep += HeapCallsWhileAutomating<float>(e, index, 512, 3, 0.0f);
        asleep += HeapCallsWhileAutomating<float>(e, -1, 512, 3);
        EXPECT_EQ(asleep, 0) << "falling asleep, moved while asleep, waking"
                             << (editor ? ", editor open" : "");
        if (editor) host.Dispatch(e, effEditClose);
        host.Close(e);
    }
}

#if defined(KESTREL_LV2_DSP)
TEST(Heap, Lv2RunAllocatesNothingUnderAutomation) {
    void* library = dlopen(KESTREL_LV2_DSP, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto descriptorOf =
        reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2_descriptor"));
    ASSERT_NE(descriptorOf, nullptr);
    const LV2_Descriptor* d = descriptorOf(0);
    LV2_Handle h = d->instantiate(d, 48000, "", nullptr);
    ASSERT_NE(h, nullptr);
    std::vector<float> l(300, 0.1f), r(l), ol(l), orr(l);
    float controls[15] = {0.2f, 0.2f, 0.8f, 0.2f, 0.4f, 0.8f, 0.6f, 0.8f,
                          0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.7f, 1.0f}; // then lv2:enabled
    float* ports[4] = {l.data(), r.data(), ol.data(), orr.data()};
    for (uint32_t p = 0; p < 4; p++)
        d->connect_port(h, p, ports[p]);
    for (uint32_t i = 0; i < 15; i++)
        d->connect_port(h, 4 + i, &controls[i]);
    d->activate(h);
    d->run(h, 300);
    for (int index = 0; index < 15; index++) { // the bypass switch last: fades both ways
        long calls = 0;
        for (int b = 0; b < 20; b++) {
            controls[index] =
                index == 14 ? static_cast<float>(b / 6 % 2) : static_cast<float>(b % 10) / 9.0f;
            KestrelHeap::Begin();
            d->run(h, b % 2 ? 300 : 64);
            calls += KestrelHeap::End();
        }
        EXPECT_EQ(calls, 0) << "port " << 4 + index;
    }
    d->deactivate(h);
    d->cleanup(h);
}
#endif

#if defined(KESTREL_CLAP_FILE)
// The formats that take points inside a block: each parameter, the bypass switch and the
// program list among them, moved at two offsets of every block, switched both ways.
TEST(Heap, SampleAccurateFormatsAllocateNothingUnderAutomationOrBypass) {
    constexpr int Blocks = 24, Frames = 256;
    std::vector<float> l(Frames, 0.1f), r(l);
    auto value = [](int index, int b, int k) {
        // The switch holds for four blocks: each fade ends, and the way back clears.
        return index == 14 ? (b / 4) % 2 : ((b + k) % 10) / 9.0;
    };
    ClapTest::SHost host;
    ClapTest::SInstance clap(host, 48000, Frames);
    using namespace Vst3Test;
    SModule module;
    SApplication application;
    IComponent* component = module.Create<IComponent>(KestrelVst3Processor, IComponent_iid);
    ASSERT_NE(component, nullptr);
    component->initialize(&application);
    IAudioProcessor* processor = nullptr;
    component->queryInterface(IAudioProcessor_iid.Bytes, reinterpret_cast<void**>(&processor));
    ProcessSetup setup{kRealtime, kSample32, Frames, 48000};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);
    for (int index = 0; index < 16; index++) { // VST 3's program list last
        // The host's lists are made before counting starts: only the plug-in counts.
        std::vector<ClapTest::SEvents> events(Blocks);
        std::vector<SChanges> changes(Blocks);
        for (int b = 0; b < Blocks; b++)
            for (int k = 0; k < 2; k++) {
                events[b].Value(static_cast<uint32_t>(k * 100), static_cast<clap_id>(index),
                                value(index, b, k));
                changes[b].Add(static_cast<ParamID>(index), k * 100, value(index, b, k));
            }
        float* channels[2] = {l.data(), r.data()};
        SStereoCall call(channels, channels, Frames);
        ProcessData& data = call.Data;
        long calls[2] = {};
        for (int b = 0; b < Blocks; b++) {
            KestrelHeap::Begin();
            clap.Process(l.data(), r.data(), Frames, &events[b]);
            calls[0] += KestrelHeap::End();
            data.inputParameterChanges = &changes[b];
            KestrelHeap::Begin();
            processor->process(data);
            calls[1] += KestrelHeap::End();
        }
        EXPECT_EQ(calls[0], 0) << "CLAP, parameter " << index;
        EXPECT_EQ(calls[1], 0) << "VST 3, parameter " << index;
    }
    processor->setProcessing(0);
    component->setActive(0);
    component->terminate();
    processor->release();
    component->release();
}
#endif
