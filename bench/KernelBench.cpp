// The reverb's kernels on their own, for each instruction set (range(0): 0 SSE2, 1 AVX2):
// one 256-frame block of each, so that a gain in one shows by itself.
#include "reverb/FDN.h"
#include "reverb/Kernels.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int Block = 256, Length = 3307, Taps = 23; // the most taps a side at 44.1 kHz

const SKestrelKernels* Set(benchmark::State& state) {
    const SKestrelKernels* set = KestrelKernelSet(static_cast<EKestrelSimd>(state.range(0)));
    if (!set)
        state.SkipWithError("this processor lacks the instruction set");
    else
        state.SetLabel(set->Name);
    return set;
}

struct STaps {
    std::vector<int> Index;
    std::vector<double> Value;
    STaps() {
        std::mt19937 random(3);
        for (int t = 0; t < Taps; t++) {
            Index.push_back(1 + t * (Length - 2) / Taps + static_cast<int>(random() % 50));
            Value.push_back(std::uniform_real_distribution<double>(-0.5, 0.5)(random));
        }
    }
};

std::vector<double> History() {
    std::mt19937 random(5);
    std::vector<double> h(Length + Block);
    for (double& v : h)
        v = std::uniform_real_distribution<double>(-1, 1)(random);
    return h;
}

// One side's taps over a block (a block runs four: two convolvers, two sides each).
void BM_KernelTapSums(benchmark::State& state) {
    const SKestrelKernels* set = Set(state);
    if (!set) return;
    const STaps taps;
    const std::vector<double> history = History();
    std::vector<double> out(Block);
    for (auto _ : state) {
        set->Convolve(taps.Index.data(), taps.Value.data(), Taps, history.data() + Length, Block,
                      out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

// One side's crossfade over a block: the new taps and the old ones.
void BM_KernelCrossfade(benchmark::State& state) {
    const SKestrelKernels* set = Set(state);
    if (!set) return;
    const STaps current, previous;
    const std::vector<double> history = History();
    std::vector<double> out(Block), weight(Block), fading(Block);
    for (int i = 0; i < Block; i++) {
        weight[i] = (i + 1) / 256.0;
        fading[i] = 1 - weight[i];
    }
    for (auto _ : state) {
        set->Fade(current.Index.data(), current.Value.data(), Taps, previous.Index.data(),
                  previous.Value.data(), Taps, history.data() + Length, Block, weight.data(),
                  fading.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

// The late network's state, its lines filled.
struct SNetwork {
    std::vector<double> Lines[4];
    SKestrelNetworkBlock Block{};
    SNetwork() {
        CFDN network(44100, KestrelDelayLengths, 0.8, 1.2, 0.6);
        for (int j = 0; j < 4; j++) {
            Lines[j].assign(KestrelDelayLengths[j], 0.01 * j);
            Block.Line[j] = Lines[j].data();
            Block.Length[j] = KestrelDelayLengths[j];
        }
        Block.B0 = network.b0, Block.B1 = network.b1, Block.B2 = network.b2;
        Block.A1 = network.a1, Block.A2 = network.a2;
        Block.Gain = Block.GainTarget = 1.2;
        Block.Feedback = Block.FeedbackTarget = 0.8;
    }
};

// The late network over a block, its feedback gliding.
void BM_KernelNetwork(benchmark::State& state) {
    const SKestrelKernels* set = Set(state);
    if (!set) return;
    std::vector<double> inL(Block, 0.1), inR(Block, -0.1), outL(Block), outR(Block);
    SNetwork network;
    for (auto _ : state) {
        network.Block.Feedback = 0.5; // keep it gliding
        set->Network(&network.Block, inL.data(), inR.data(), outL.data(), outR.data(), Block);
        benchmark::DoNotOptimize(outL.data());
    }
}

// The whole reverb's block as the machine runs it between crossfades: both inputs' taps
// to both sides (the most taps) beside the network, settled.
void BM_KernelRoom(benchmark::State& state) {
    const SKestrelKernels* set = Set(state);
    if (!set) return;
    const STaps taps;
    const std::vector<double> left = History(), right = History();
    std::vector<double> outL(Block), outR(Block);
    SNetwork network;
    SKestrelRoomBlock room{};
    room.Now[0] = left.data() + Length;
    room.Now[1] = right.data() + Length;
    room.Back = 601;
    for (int side = 0; side < 4; side++) {
        room.Index[side] = taps.Index.data();
        room.Value[side] = taps.Value.data();
        room.Count[side] = Taps;
    }
    for (auto _ : state) {
        set->Room(&network.Block, &room, outL.data(), outR.data(), Block);
        benchmark::DoNotOptimize(outL.data());
    }
}

} // namespace

BENCHMARK(BM_KernelTapSums)->DenseRange(0, 1)->ArgName("set");
BENCHMARK(BM_KernelCrossfade)->DenseRange(0, 1)->ArgName("set");
BENCHMARK(BM_KernelNetwork)->DenseRange(0, 1)->ArgName("set");
BENCHMARK(BM_KernelRoom)->DenseRange(0, 1)->ArgName("set");
