/*
 * Tests CFDN, a four-line feedback delay network whose constructor takes rate, line lengths,
 * feedback, gain and cutoff, as the calls below read. It covers when an impulse leaves each line,
 * the filter coefficients, the gain and feedback glides, clones, energy and decay, and invalid
 * rates. SReferenceFDN copies a network's filter coefficients and current and target values, then
 * recomputes each sample in plain code. The block paths, run under every kernel set EachKernelSet
 * can select, must match it bit for bit.
 */
#include "reverb/FDN.h"
#include "EachKernelSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

TEST(FDN, ImpulseReachesTheLeftOutputAfterLineZero) {
    CFDN net(44100, KestrelDelayLengths, 0.0, 1.0, 1.0);
    for (int call = 1; call <= 2000; call++) {
        double l, r;
        net.Process(call == 1 ? 1.0 : 0.0, 0.0, &l, &r);
        EXPECT_EQ(r, 0.0) << call;
        if (call < 602) {
            EXPECT_EQ(l, 0.0) << call;
        } else if (call == 602) {
            EXPECT_EQ(l, 0.5 * net.b0);
        }
    }
}

TEST(FDN, LineTwoJoinsAtCall774) {
    // Feeding the left input reaches lines 0 and 2; subtracting a network whose left
    // input only reaches line 0 is not possible, so compare against the same network
    // fed a zero impulse on line 2 by construction: lengths {601, 691, 100000, 839}.
    const int delayed2[4] = {601, 691, 100000, 839};
    CFDN both(44100, KestrelDelayLengths, 0.0, 1.0, 1.0), only0(44100, delayed2, 0.0, 1.0, 1.0);
    for (int call = 1; call <= 900; call++) {
        double l1, r1, l2, r2;
        both.Process(call == 1 ? 1.0 : 0.0, 0.0, &l1, &r1);
        only0.Process(call == 1 ? 1.0 : 0.0, 0.0, &l2, &r2);
        if (call < 774) {
            EXPECT_EQ(l1, l2) << call;
        } else if (call == 774) {
            EXPECT_NEAR(l1 - l2, 0.5 * both.b0, 1e-15);
        }
    }
}

// Cutoff 1.0 at 44100 gives 11025 Hz, a quarter of the rate, where cos(w) is 0. That is why a1 is
// only zero to rounding.
TEST(FDN, CutoffCoefficients) {
    CFDN net(44100, KestrelDelayLengths, 0.5, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(CFDN::CutoffFrequency(1.0, 44100), 11025.0);
    EXPECT_NEAR(net.b0, 0.29289321881345176, 1e-15);
    EXPECT_NEAR(net.b1, 0.5857864376269035, 1e-15);
    EXPECT_NEAR(net.b2, 0.29289321881345176, 1e-15);
    EXPECT_NEAR(net.a1, 0.0, 1e-14); // "0 to rounding"
    EXPECT_NEAR(net.a2, 0.17157287525380985, 1e-15);
    for (int rate : {8000, 44100, 96000})
        EXPECT_NEAR(CFDN::CutoffFrequency(0.0, rate), 13.75, 1e-9);
    // 389.35 Hz is the geometric mean of 13.75 and 11025, so the mapping from property to
    // frequency is geometric.
    EXPECT_NEAR(CFDN::CutoffFrequency(0.5, 44100), 389.35, 0.01);
    // Butterworth: -3 dB at the cutoff. At 1 kHz and 44.1 kHz, measure |H| there.
    net.SetCutoff(0.6);
    const double f = CFDN::CutoffFrequency(0.6, 44100);
    // This evaluates the biquad's H(e^jw), numerator and denominator, at the cutoff. Butterworth's
    // -3.0103 dB is 20*log10(1/sqrt 2).
    const double w = 2 * M_PI * f / 44100;
    const double re = net.b0 + net.b1 * std::cos(w) + net.b2 * std::cos(2 * w);
    const double im = -net.b1 * std::sin(w) - net.b2 * std::sin(2 * w);
    const double dre = 1 + net.a1 * std::cos(w) + net.a2 * std::cos(2 * w);
    const double dim = -net.a1 * std::sin(w) - net.a2 * std::sin(2 * w);
    const double gain = std::sqrt((re * re + im * im) / (dre * dre + dim * dim));
    EXPECT_NEAR(20 * std::log10(gain), -3.0103, 0.01);
}

TEST(FDN, GainGlidesWithoutOvershoot) {
    CFDN net(44100, KestrelDelayLengths, 0.0, 1.0, 1.0);
    net.SetGain(2.0);
    double l, r;
    net.Process(0, 0, &l, &r);
    // As SReferenceFDN::Smooth computes it, the first step is 0.0004 * (|2 - 1| + 0.1) = 0.00044.
    EXPECT_DOUBLE_EQ(net.GainCurrent, 1.0 + 0.0004 * 1.1);
    EXPECT_DOUBLE_EQ(net.GainTarget, 2.0);
    int calls = 1;
    double last = net.GainCurrent;
    while (net.GainCurrent != 2.0 && calls < 100000) {
        net.Process(0, 0, &l, &r);
        EXPECT_GT(net.GainCurrent, last);
        EXPECT_LE(net.GainCurrent, 2.0);
        last = net.GainCurrent;
        calls++;
    }
    EXPECT_EQ(net.GainCurrent, 2.0);
    // Down, and a target nearer than one step is reached exactly.
    net.SetFeedback(0.00001);
    // The step here is 0.0004 * (0.00001 + 0.1), about 0.00004, which is larger than the distance
    // left. The clamp lands on the target exactly.
    net.Process(0, 0, &l, &r);
    EXPECT_EQ(net.FeedbackCurrent, 0.00001);
}

TEST(FDN, CloneIsSilentAndSettled) {
    CFDN net(48000, KestrelDelayLengths, 0.2, 1.0, 0.3);
    net.SetFeedback(0.9);
    net.SetGain(3.0);
    double l, r;
    for (int i = 0; i < 100; i++)
        net.Process(1.0, -1.0, &l, &r);
    // The clone is expected to start from the settled values, with current equal to target, and
    // the same coefficients, but with empty lines.
    CFDN* copy = net.Clone();
    EXPECT_EQ(copy->FeedbackCurrent, 0.9);
    EXPECT_EQ(copy->GainCurrent, 3.0);
    EXPECT_EQ(copy->Cutoff, 0.3);
    EXPECT_EQ(copy->b0, net.b0);
    EXPECT_TRUE(copy->Silent());
    EXPECT_FALSE(net.Silent());
    delete copy;
}

TEST(FDN, HouseholderMixKeepsTheEnergy) {
    // With the filters bypassed and feedback 1, nothing may be gained or lost.
    CFDN net(44100, KestrelDelayLengths, 1.0, 1.0, 1.0);
    // With b0 = 1 and the other coefficients 0, each filter passes its input unchanged. The mix
    // with g = 1 is then I - 0.5 times the all-ones matrix, which is orthogonal for four lines, so
    // stored energy stays constant.
    net.b0 = 1.0;
    net.b1 = net.b2 = net.a1 = net.a2 = 0.0;
    std::mt19937 random(42);
    std::normal_distribution<double> noise;
    double l, r;
    for (int i = 0; i < 1000; i++)
        net.Process(noise(random), noise(random), &l, &r);
    const double energy = net.StoredEnergy();
    for (int i = 0; i < 20000; i++)
        net.Process(0, 0, &l, &r);
    EXPECT_NEAR(net.StoredEnergy(), energy, energy * 1e-9);
}

TEST(FDN, AnyInputDecaysBelowUnitFeedback) {
    CFDN net(44100, KestrelDelayLengths, 0.95, 1.0, 1.0);
    std::mt19937 random(5);
    std::normal_distribution<double> noise;
    double l, r;
    for (int i = 0; i < 5000; i++)
        net.Process(noise(random), noise(random), &l, &r);
    const double start = net.StoredEnergy();
    // 200000 samples is about 4.5 seconds at 44100.
    for (int i = 0; i < 200000; i++)
        net.Process(0, 0, &l, &r);
    EXPECT_LT(net.StoredEnergy(), start * 1e-6);
}

TEST(FDN, NoSampleRateStillGivesFiniteOutput) {
    for (int rate : {0, -1}) {
        CFDN net(rate, KestrelDelayLengths, 0.9, 1.0, 0.5);
        double l = 0, r = 0;
        for (int i = 0; i < 3000; i++) {
            net.Process(i == 0 ? 1.0 : 0.0, 0.0, &l, &r);
            ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << rate;
        }
    }
}

// The network written out sample by sample, as its description reads, sharing only the
// filter coefficients with the class under test.
struct SReferenceFDN {
    explicit SReferenceFDN(const CFDN& net)
        : Feedback(net.FeedbackCurrent), FeedbackTarget(net.FeedbackTarget), Gain(net.GainCurrent),
          GainTarget(net.GainTarget), B0(net.b0), B1(net.b1), B2(net.b2), A1(net.a1), A2(net.a2) {
        for (int i = 0; i < 4; i++)
            Lines[i].assign(KestrelDelayLengths[i], 0.0);
    }
    // Each step covers 0.0004 of the remaining distance plus 0.1. min and max stop it at the
    // target, so the glide never overshoots.
    static void Smooth(double& current, double target) {
        if (current == target) return;
        const double step = 0.0004 * (std::fabs(target - current) + 0.1);
        if (current < target)
            current = std::min(current + step, target);
        else
            current = std::max(current - step, target);
    }
    void Process(double inL, double inR, double* outL, double* outR) {
        // Gain is smoothed before feedback on every sample. Both glides advance once per sample,
        // before the lines are read.
        Smooth(Gain, GainTarget);
        const double s = Gain * 0.5;
        Smooth(Feedback, FeedbackTarget);
        const double g = Feedback;
        double o[4];
        for (int i = 0; i < 4; i++) {
            const double v = Lines[i][Position[i]];
            // The parentheses fix the order of floating-point operations. The exact comparisons in
            // the block test depend on that order matching the class.
            o[i] = ((B0 * v + B1 * X1[i]) + B2 * X2[i]) - A1 * Y1[i] - A2 * Y2[i];
            X2[i] = X1[i];
            X1[i] = v;
            Y2[i] = Y1[i];
            Y1[i] = o[i];
        }
        *outL = (o[0] + o[2]) * s;
        *outR = (o[1] + o[3]) * s;
        // Each line receives g*o[i] + c = g*(o[i] - sum/2). That is a scaled Householder
        // reflection of the four filter outputs, plus the input.
        const double c = (o[0] + o[1] + o[2] + o[3]) * (-0.5 * g);
        const double in[4] = {inL, inR, inL, inR};
        for (int i = 0; i < 4; i++) {
            Lines[i][Position[i]] = g * o[i] + in[i] + c;
            // Each line's write position wraps at its own length, so the next read of that slot
            // comes one full line length later.
            Position[i] = (Position[i] + 1) % KestrelDelayLengths[i];
        }
    }
    double Feedback, FeedbackTarget, Gain, GainTarget, B0, B1, B2, A1, A2;
    std::vector<double> Lines[4];
    int Position[4] = {};
    double X1[4] = {}, X2[4] = {}, Y1[4] = {}, Y2[4] = {};
};

TEST(FDN, BlocksComputeExactlyWhatTheDescriptionDoesSampleBySample) {
    // With each instruction set's kernels.
    EachKernelSet([](const char* set) {
        CFDN net(48000, KestrelDelayLengths, 0.7, 1.5, 0.4);
        SReferenceFDN reference(net);
        // Targets set after construction make both glides run during the blocks. The reference
        // receives the same targets by hand.
        net.SetFeedback(0.95); // gliding while the blocks run
        net.SetGain(0.2);
        reference.FeedbackTarget = 0.95;
        reference.GainTarget = 0.2;
        std::mt19937 random(77);
        std::normal_distribution<double> noise;
        std::vector<double> inL(5000), inR(5000), outL(5000), outR(5000);
        for (int i = 0; i < 5000; i++) {
            inL[i] = noise(random);
            inR[i] = noise(random);
        }
        // Blocks of uneven sizes, so the state carries across block boundaries.
        const int sizes[] = {1, 7, 64, 300};
        // Block sizes cycle 1, 7, 64, 300. The last block is cut to what remains of the 5000
        // samples.
        for (int at = 0, k = 0; at < 5000; at += sizes[k++ % 4]) {
            const int n = std::min(sizes[k % 4], 5000 - at);
            net.ProcessBlock(&inL[at], &inR[at], &outL[at], &outR[at], n);
        }
        for (int i = 0; i < 5000; i++) {
            double l, r;
            reference.Process(inL[i], inR[i], &l, &r);
            ASSERT_EQ(outL[i], l) << set << " " << i;
            ASSERT_EQ(outR[i], r) << set << " " << i;
        }
        EXPECT_EQ(net.FeedbackCurrent, reference.Feedback);
    });
}

// The whole reverb's block longer than the shortest line (a call the kernels take in
// parts) gives the samples of blocks that fit: the histories move on with each part.
TEST(FDN, ARoomBlockLongerThanALineGivesTheSamplesOfShorterOnes) {
    // Now points Back samples into each buffer, so 601 samples of history lie before the first
    // frame processed.
    constexpr int Back = 601, Total = 2000, Part = 250;
    std::mt19937 random(5);
    std::normal_distribution<double> noise;
    std::vector<double> left(Back + Total), right(Back + Total);
    for (size_t i = 0; i < left.size(); i++) {
        left[i] = noise(random);
        right[i] = noise(random);
    }
    const int index[2] = {3, 40};
    const double value[2] = {0.5, -0.25};
    // Every one of the four sides gets the same two taps: 0.5 at index 3 and -0.25 at index 40.
    SKestrelRoomBlock room{};
    room.Now[0] = left.data() + Back;
    room.Now[1] = right.data() + Back;
    room.Back = Back;
    for (int side = 0; side < 4; side++) {
        room.Index[side] = index;
        room.Value[side] = value;
        room.Count[side] = 2;
    }
    EachKernelSet([&](const char* set) {
        CFDN whole(44100, KestrelDelayLengths, 0.7, 1.5, 0.4),
            parts(44100, KestrelDelayLengths, 0.7, 1.5, 0.4);
        std::vector<double> wl(Total), wr(Total), pl(Total), pr(Total);
        whole.ProcessRoom(room, wl.data(), wr.data(), Total);
        // Parts advances Now by at for each of its eight 250-frame calls. Its output must equal
        // whole's single 2000-frame call bit for bit.
        for (int at = 0; at < Total; at += Part) {
            SKestrelRoomBlock part = room;
            part.Now[0] += at;
            part.Now[1] += at;
            parts.ProcessRoom(part, &pl[at], &pr[at], Part);
        }
        EXPECT_EQ(wl, pl) << set;
        EXPECT_EQ(wr, pr) << set;
    });
}
