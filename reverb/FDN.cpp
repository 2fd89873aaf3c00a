/*
 * Runs CFDN's kernels over its own state. The object owns four delay lines and each line's filter
 * histories. Export copies these, with the filter coefficients and the glide values, into an
 * SKestrelNetworkBlock, the kernel advances that block, and Import copies the moving parts back.
 * InParts splits each request into chunks no longer than the shortest line. SetCutoff derives the
 * filter from a normalised cutoff, Restart and Clone produce silent networks, and Silent, Peak and
 * StoredEnergy scan what is stored.
 */
#include "reverb/FDN.h"
#include "reverb/Kernels.h"

#include <algorithm>
#include <cmath>

extern "C" const int KestrelDelayLengths[4] = {601, 691, 773, 839};

namespace {
constexpr double Ln440 = 6.0867747269123065;
constexpr double InvLn2 = 1.4426950408889634;
constexpr double Pi = 3.14159265358979;
constexpr double Sqrt2 = 1.4142135623730951;
} // namespace

CFDN::CFDN(int sampleRate, const int* lengths, double feedback, double gain, double cutoff)
    : FeedbackTarget(feedback), FeedbackCurrent(feedback), GainTarget(gain), GainCurrent(gain),
      Cutoff(cutoff), b0(0), b1(0), b2(0), a1(0), a2(0), X1{}, X2{}, Y1{}, Y2{}, Positions{},
      SampleRate(sampleRate) {
    for (int i = 0; i < 4; i++) {
        // A length of zero or less becomes 1, so every line has at least one slot.
        Lengths[i] = lengths[i] > 0 ? lengths[i] : 1;
        Lines[i].assign(Lengths[i], 0.0);
    }
    SetCutoff(cutoff);
}

CFDN::~CFDN() = default;

void CFDN::SetFeedback(double feedback) {
    FeedbackTarget = feedback;
}

void CFDN::SetGain(double gain) {
    GainTarget = gain;
}

double CFDN::CutoffFrequency(double x, int sampleRate) {
    const double q = sampleRate * 0.25;
    // At x = 0 the exponent is −5, giving 440·2⁻⁵ = 13.75 Hz. At x = 1 it is log2(q/440), giving
    // q: at 48000 Hz that is 12000 Hz.
    return 440.0 * std::pow(2.0, x * ((std::log(q) - Ln440) * InvLn2 + 5.0) - 5.0);
}

void CFDN::SetCutoff(double cutoff) {
    Cutoff = cutoff;
    if (SampleRate <= 0) {
        // Without a sample rate there is no frequency to filter at: pass the lines
        // through unfiltered rather than fill them with NaN.
        b0 = 1.0;
        b1 = b2 = a1 = a2 = 0.0;
        return;
    }
    const double q = SampleRate * 0.25;
    double f = CutoffFrequency(cutoff, SampleRate);
    // The frequency is clamped to [1, q], so the tangent below stays finite and positive.
    if (!(f >= 1.0)) f = 1.0; // also catches NaN
    if (f > q) f = q;
    // With c = cot(πf/rate) the low-pass is c²-normalised. At f = q, c = 1 and d = √2, so b0 =
    // 1/(2+√2) ≈ 0.293, a1 = 0 and a2 ≈ 0.172.
    const double c = 1.0 / std::tan(f * Pi / SampleRate);
    const double d = c * Sqrt2;
    b0 = 1.0 / (c * c + (d + 1.0));
    b1 = 2.0 * b0;
    b2 = b0;
    a1 = 2.0 * b0 * (1.0 - c * c);
    a2 = b0 * (c * c + (1.0 - d));
}

CFDN* CFDN::Clone() const {
    // The targets are passed as the starting values too, so the copy begins settled, with fresh
    // zeroed lines.
    return new CFDN(SampleRate, Lengths, FeedbackTarget, GainTarget, Cutoff);
}

void CFDN::Restart(double feedback, double gain, double cutoff) {
    FeedbackTarget = FeedbackCurrent = feedback;
    GainTarget = GainCurrent = gain;
    for (int i = 0; i < 4; i++) {
        // Cleared in place at their existing sizes, so nothing is allocated.
        std::fill(Lines[i].begin(), Lines[i].end(), 0.0);
        X1[i] = X2[i] = Y1[i] = Y2[i] = 0.0;
        Positions[i] = 0;
    }
    SetCutoff(cutoff);
}

void CFDN::Export(SKestrelNetworkBlock* block) {
    for (int j = 0; j < 4; j++) {
        // The block holds raw pointers into Lines, valid only while this object lives and the
        // lines keep their size.
        block->Line[j] = Lines[j].data();
        block->Length[j] = Lengths[j];
        block->Position[j] = Positions[j];
        block->X1[j] = X1[j];
        block->X2[j] = X2[j];
        block->Y1[j] = Y1[j];
        block->Y2[j] = Y2[j];
    }
    // These values go out for the kernel, but Import brings back none of the coefficients or
    // targets.
    block->B0 = b0, block->B1 = b1, block->B2 = b2, block->A1 = a1, block->A2 = a2;
    block->Gain = GainCurrent, block->GainTarget = GainTarget;
    block->Feedback = FeedbackCurrent, block->FeedbackTarget = FeedbackTarget;
}

void CFDN::Import(const SKestrelNetworkBlock& block) {
    GainCurrent = block.Gain;
    FeedbackCurrent = block.Feedback;
    for (int j = 0; j < 4; j++) {
        X1[j] = block.X1[j];
        X2[j] = block.X2[j];
        Y1[j] = block.Y1[j];
        Y2[j] = block.Y2[j];
        Positions[j] = block.Position[j];
    }
}

// A line read in a kernel's call was written before it: no call is longer than the
// shortest line, so a longer block runs as several calls, run(block, done, m) each.
template <typename Run> void CFDN::InParts(int n, Run run) {
    SKestrelNetworkBlock block;
    Export(&block);
    // A request of 1500 samples with a shortest line of 601 runs as parts of 601, 601 and 298.
    const int shortest = *std::min_element(Lengths, Lengths + 4);
    for (int done = 0; done < n;) {
        const int m = std::min(n - done, shortest);
        run(&block, done, m);
        done += m;
    }
    // Imported once, after all the parts: between parts the block itself carries the state.
    Import(block);
}

void CFDN::ProcessBlock(const double* inL, const double* inR, double* outL, double* outR, int n) {
    const SKestrelKernels& kernels = KestrelKernels();
    InParts(n, [&](SKestrelNetworkBlock* block, int done, int m) {
        kernels.Network(block, inL + done, inR + done, outL + done, outR + done, m);
    });
}

void CFDN::ProcessRoom(const SKestrelRoomBlock& room, double* outL, double* outR, int n) {
    const SKestrelKernels& kernels = KestrelKernels();
    SKestrelRoomBlock part = room;
    InParts(n, [&](SKestrelNetworkBlock* block, int done, int m) {
        // Each part's Now is the room's advanced by the samples already done.
        part.Now[0] = room.Now[0] + done;
        part.Now[1] = room.Now[1] + done;
        kernels.Room(block, &part, outL + done, outR + done, m);
    });
}

void CFDN::Process(double inL, double inR, double* outL, double* outR) {
    // Goes through the block path, so that one call matches ProcessBlock's arithmetic exactly.
    ProcessBlock(&inL, &inR, outL, outR, 1);
}

bool CFDN::Silent() const {
    for (int i = 0; i < 4; i++) {
        // The filter histories count as well, so a filter still holding values keeps the network
        // from being silent even when the lines are zero.
        if (X1[i] != 0.0 || X2[i] != 0.0 || Y1[i] != 0.0 || Y2[i] != 0.0) return false;
        for (double v : Lines[i])
            if (v != 0.0) return false;
    }
    return true;
}

double CFDN::Peak() const {
    double peak = 0.0;
    for (int i = 0; i < 4; i++) {
        for (double v : {X1[i], X2[i], Y1[i], Y2[i]})
            peak = std::max(peak, std::abs(v));
        for (double v : Lines[i])
            peak = std::max(peak, std::abs(v));
    }
    return peak;
}

// Only the lines are summed here; unlike Silent and Peak, the filter histories are left out.
double CFDN::StoredEnergy() const {
    double energy = 0.0;
    for (int i = 0; i < 4; i++)
        for (double v : Lines[i])
            energy += v * v;
    return energy;
}
