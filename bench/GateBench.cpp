// What a block costs through each format's entry point, sounding and asleep: a block of
// noise against a block of silence once the reverb's gate has closed (after one second
// of noise and eight of silence). 256 and 512 frames at 48 kHz; the plug-ins loaded as
// hosts load them.
#include "clap/ClapHost.h"
#include "plugin/FormatIds.h"
#include "support/PluginHost.h"
#include "vst3/Vst3Host.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// Every format runs at this rate, which also sets how many blocks the warm-up takes and how much
// audio a block stands for in realtime_x.
constexpr int Rate = 48000;

// One format's process call: input channels in, output channels out, apart as most
// hosts give them.
struct SFormatRun {
    // Takes planar channel pointer arrays each way, element 0 left and element 1 right, and
    // processes the frame count that was bound when the run was made.
    std::function<void(float**, float**)> Process;
    // Releases what the factory opened. Call it once, after the last Process, because the objects
    // the lambdas captured are gone afterwards.
    std::function<void()> Close;
};

SFormatRun Vst2(int frames) {
    // The host is made on the heap so that it outlives this call. The close lambda owns it and
    // deletes it only after closing the effect.
    auto* host = new CPluginHost;
    host->SampleRate = Rate;
    host->BlockSize = frames;
    AEffect* e = host->Open();
    return {[e, frames](float** in, float** out) { e->processReplacing(e, in, out, frames); },
            [host, e] {
                host->Close(e);
                delete host;
            }};
}

SFormatRun Vst3(int frames) {
    using namespace Vst3Test;
    // These are static, so every VST 3 run shares one module and one host application context, and
    // Close releases neither.
    static SModule module; // the host's, for the program's life
    static SApplication application;
    // Creates the component by the processor's class id; the audio processor interface is then
    // queried from that same object.
    IComponent* component = module.Create<IComponent>(KestrelVst3Processor, IComponent_iid);
    component->initialize(&application);
    IAudioProcessor* processor = nullptr;
    component->queryInterface(IAudioProcessor_iid.Bytes, reinterpret_cast<void**>(&processor));
    // Real-time processing of 32-bit samples, at most frames per block, at Rate. It is applied
    // before activation, in the order setupProcessing, setActive, setProcessing.
    ProcessSetup setup{kRealtime, kSample32, frames, Rate};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);
    // Each call wraps the channel pointers in a fresh call record of frames length, so the buffers
    // may differ from one call to the next.
    return {[processor, frames](float** inputs, float** outputs) {
                SStereoCall call(inputs, outputs, frames);
                processor->process(call.Data);
            },
            [=] {
                // Undoes the start-up in reverse: processing off, deactivate, terminate, then one
                // release for the queried interface and one for the created component.
                processor->setProcessing(0);
                component->setActive(0);
                component->terminate();
                processor->release();
                component->release();
            }};
}

SFormatRun Clap(int frames) {
    auto* host = new ClapTest::SHost;
    // The instance takes the host by reference, which is why Close deletes the instance before the
    // host.
    auto* instance = new ClapTest::SInstance(*host, Rate, frames);
    return {[instance, frames](float** inputs, float** outputs) {
                instance->Process(inputs[0], inputs[1], frames, nullptr, outputs);
            },
            [=] {
                delete instance;
                delete host;
            }};
}

SFormatRun Lv2(int frames) {
    // Loads the library named by KESTREL_LV2_DSP and looks up its lv2_descriptor entry; index 0
    // asks for the first plug-in it describes.
    void* library = dlopen(KESTREL_LV2_DSP, RTLD_NOW | RTLD_LOCAL);
    auto descriptorOf =
        reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2_descriptor"));
    const LV2_Descriptor* d = descriptorOf(0);
    // No bundle path and no host features are passed.
    LV2_Handle h = d->instantiate(d, Rate, "", nullptr);
    // Static because the plug-in keeps the port pointers for its whole life. All LV2 runs share
    // these 15 values, bound to ports 4 through 18.
    static float controls[15] = {0.2f, 0.2f, 0.8f, 0.2f, 0.4f, 0.8f, 0.6f, 0.8f,
                                 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.7f, 1.0f};
    for (uint32_t i = 0; i < 15; i++)
        d->connect_port(h, 4 + i, &controls[i]);
    d->activate(h);
    return {[d, h, frames](float** in, float** out) {
                // Ports 0 to 3 are the audio ports, inputs then outputs. They are reconnected on
                // every call because the caller switches between the noise and the silence
                // buffers.
                float* ports[4] = {in[0], in[1], out[0], out[1]};
                for (uint32_t p = 0; p < 4; p++)
                    d->connect_port(h, p, ports[p]);
                d->run(h, frames);
            },
            [d, h] {
                d->deactivate(h);
                d->cleanup(h);
            }};
}

// range(0): the format (0 VST 2, 1 VST 3, 2 CLAP, 3 LV2); range(1): frames a block;
// silent: asleep before timing.
void Block(benchmark::State& state, bool silent) {
    const int frames = static_cast<int>(state.range(1));
    // Picks the factory by range(0). The order of this list must match the format numbers and the
    // labels set below.
    const SFormatRun run =
        std::vector<std::function<SFormatRun(int)>>{Vst2, Vst3, Clap, Lv2}[state.range(0)](frames);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    // Each vector holds both channels back to back: the left in its first frames values, the right
    // after it.
    std::vector<float> sound(2 * frames), silence(2 * frames), out(2 * frames);
    for (float& x : sound)
        x = noise(random);
    float* loud[2] = {sound.data(), sound.data() + frames};
    float* quiet[2] = {silence.data(), silence.data() + frames};
    float* wet[2] = {out.data(), out.data() + frames};
    // Warm-up at 256 frames: 9 × 48000 / 256 = 1687 blocks, of which the first 187 are noise
    // (47872 frames, just under a second) and the other 1500 are silent (8 s). The gate has
    // therefore closed before any silent block is timed.
    for (int b = 0; b < 9 * Rate / frames; b++) // a second of noise, then silence
        run.Process(b < Rate / frames ? loud : quiet, wet);
    for (auto _ : state) {
        run.Process(silent ? quiet : loud, wet);
        // Keeps the output observable so the process call is not dropped from the timed loop.
        benchmark::DoNotOptimize(out[0]);
    }
    // Frames / Rate seconds of audio per iteration, times iterations, divided by the measured
    // time. A 256-frame block (5.33 ms of audio) that takes 53 µs gives about 100.
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(frames) / Rate, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::vector<const char*>{"VST 2", "VST 3", "CLAP", "LV2"}[state.range(0)]);
    // Called only after the counters and label are set; the run cannot process afterwards.
    run.Close();
}

void BM_PlainBlock(benchmark::State& state) {
    Block(state, false);
}

void BM_SilentBlock(benchmark::State& state) {
    Block(state, true);
}

} // namespace

// Four formats by two block sizes gives eight runs for each of the two benchmarks.
BENCHMARK(BM_PlainBlock)
    ->ArgsProduct({{0, 1, 2, 3}, {256, 512}})
    ->ArgNames({"format", "frames"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SilentBlock)
    ->ArgsProduct({{0, 1, 2, 3}, {256, 512}})
    ->ArgNames({"format", "frames"})
    ->Unit(benchmark::kMicrosecond);
