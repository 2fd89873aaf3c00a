// The reverb's inner loops, built twice: for SSE2 (every x86-64 processor, and the floor
// of the 32-bit build) and for AVX2, chosen once when the library loads. Both compute
// every output in the same order of operations as the plain per-sample code: they work
// on several samples at once (the tap sums) or on the four delay lines at once (the
// network), never on the terms of one sum, so they give the same bits.
// Any thread; no lock: a kernel touches only what it is given.
#pragma once

#include <cstddef>

// The late network's state over one block (see CFDN): four lines and their biquads.
struct SKestrelNetworkBlock {
    double* Line[4];
    int Length[4];
    int Position[4];
    double X1[4], X2[4], Y1[4], Y2[4];
    double B0, B1, B2, A1, A2;
    double Gain, GainTarget, Feedback, FeedbackTarget;
};

// A block of the whole reverb: the two convolvers' taps over their inputs' histories
// (crossfading, when both fade alike), and the network fed from those histories Back
// samples ago.
struct SKestrelRoomBlock {
    const double* Now[2]; // the left and right input's history at the block's first sample
    int Back;
    // The taps of [convolver × 2 + side]: the left input's to the left and right
    // outputs, then the right input's.
    const int* Index[4];
    const double* Value[4];
    size_t Count[4];
    // While both convolvers crossfade alike: each sample's weight of the current taps and
    // of the previous ones (as Fade takes them, from the block's first sample), and the
    // previous taps, by the same index. Weight null: no crossfade.
    const double* Weight;
    const double* Fading;
    const int* PreviousIndex[4];
    const double* PreviousValue[4];
    size_t PreviousCount[4];
};

struct SKestrelKernels {
    const char* Name; // "sse2" or "avx2"
    // out[i] = Σ now[i − index[t]] × value[t] over t in ascending order, from 0.0.
    void (*Convolve)(const int* index, const double* value, size_t count, const double* now, int n,
                     double* out);
    // A crossfade's stretch: out[i] = weight[i] × (the current taps' sum), then each
    // previous tap adds (now[i − index] × fading[i]) × value, in ascending order.
    void (*Fade)(const int* index, const double* value, size_t count, const int* previousIndex,
                 const double* previousValue, size_t previousCount, const double* now, int n,
                 const double* weight, const double* fading, double* out);
    // n samples of the network (inputs inL, inR; outputs written to outL, outR), the
    // state read from and left in block. n must not exceed the shortest line.
    void (*Network)(SKestrelNetworkBlock* block, const double* inL, const double* inR, double* outL,
                    double* outR, int n);
    // The whole reverb over n samples (at most the shortest line): out = ((the left
    // input's taps + the right's) + the network's) × 0.333 for each side, each sum as
    // Convolve (or, crossfading, Fade) computes it and the network as Network does.
    void (*Room)(SKestrelNetworkBlock* block, const SKestrelRoomBlock* room, double* outL,
                 double* outR, int n);
    // A host's samples and the machine's, either way: to[i] = from[i] converted (exact
    // one way, rounded to nearest the other).
    void (*Widen)(const float* from, double* to, int n);
    void (*Narrow)(const double* from, float* to, int n);
    // to[i] = from[i] where it is finite, else 0.0.
    void (*Clean)(const double* from, double* to, int n);
    // Whether n samples hold no sound: each zero, infinite or NaN (what Clean leaves as
    // zero). The silence gate's look at a host's block.
    bool (*SilentFloats)(const float* x, int n);
    bool (*SilentDoubles)(const double* x, int n);
};

enum class EKestrelSimd { Sse2, Avx2 };
constexpr EKestrelSimd KestrelEverySimd[] = {EKestrelSimd::Sse2, EKestrelSimd::Avx2};

// The kernels in use: the widest set the processor and system have, unless the
// environment's KESTREL_SIMD, read once at load, names a narrower one ("sse2").
const SKestrelKernels& KestrelKernels();
// Each set, for tests and benchmarks; null for one that cannot run here.
const SKestrelKernels* KestrelKernelSet(EKestrelSimd simd);
// Tests and benchmarks: from now on the process uses this set (false: it cannot run
// here). Not while audio is processed.
bool KestrelUseKernels(EKestrelSimd simd);
// The same, for a set KestrelKernels gave before.
void KestrelUseKernels(const SKestrelKernels& set);
