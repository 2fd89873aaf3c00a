// The machine's samples, whichever kernels run them: both instruction sets give the same
// bits under random automation of every property, and those bits are the ones the plain
// per-sample code gave before the kernels existed (recorded as hashes).
#include "EachKernelSet.h"
#include "reverb/Kestrel.h"
#include "support/FakeHost.h"
#include "support/MostTaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// 64-bit FNV-1a over the bits of every output sample.
struct SHash {
    uint64_t Value = 14695981039346656037ull;
    void Add(double x) {
        unsigned char bytes[sizeof x];
        std::memcpy(bytes, &x, sizeof x);
        for (unsigned char b : bytes)
            Value = (Value ^ b) * 1099511628211ull;
    }
};

enum class ERoom { Defaults, MostTaps, Automated };

// Two seconds of noise in blocks of `block` frames; Automated moves every property to a
// random value at random blocks (the seed fixed, so the hash is too).
uint64_t Render(ERoom room, int rate, int block) {
    CFakeHost host;
    host.SampleRate = rate;
    host.BlockSamples = block;
    CKestrel k(&host, nullptr);
    if (room == ERoom::MostTaps) SetMostTaps(k);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0), value(0.0, 1.0);
    std::uniform_int_distribution<int> property(0, KestrelPropertyCount - 1);
    SHash hash;
    CAudioBuffer* in = k.Ports[0]->AudioBuffer;
    CAudioBuffer* out = k.Ports[1]->AudioBuffer;
    for (int done = 0; done < 2 * rate; done += block) {
        if (room == ERoom::Automated && random() % 2)
            for (int moves = random() % 4; moves >= 0; moves--)
                k.SetProperty(property(random), value(random));
        for (int i = 0; i < block; i++) {
            in->Left[i] = noise(random);
            in->Right[i] = noise(random);
        }
        k.Work();
        for (int i = 0; i < block; i++) {
            hash.Add(out->Left[i]);
            hash.Add(out->Right[i]);
        }
    }
    return hash.Value;
}

struct SCase {
    const char* Name;
    ERoom Room;
    int Rate, Block;
    uint64_t Hash; // what the plain code gave
};

const SCase Cases[] = {
    {"defaults, 44.1 kHz, 256", ERoom::Defaults, 44100, 256, 0x12c85f953b61b207ull},
    {"most taps, 44.1 kHz, 256", ERoom::MostTaps, 44100, 256, 0x07fe3529e446e381ull},
    {"every property automated, 44.1 kHz, 64", ERoom::Automated, 44100, 64, 0xdfd4830907be4b35ull},
    {"every property automated, 96 kHz, 37", ERoom::Automated, 96000, 37, 0x08b34c7c177f1de2ull},
};

} // namespace

TEST(Kernels, EveryInstructionSetGivesThePlainCodesBits) {
    std::printf("kernels in use: %s\n", KestrelKernels().Name);
    EachKernelSet([](const char* set) {
        for (const SCase& c : Cases) {
            const uint64_t hash = Render(c.Room, c.Rate, c.Block);
            EXPECT_EQ(hash, c.Hash) << set << ", " << c.Name;
            std::printf("%s, %s: %016llx\n", set, c.Name, static_cast<unsigned long long>(hash));
        }
    });
}

// Which set runs: the widest this processor has, unless KESTREL_SIMD caps it; and a set
// asked for is the one used. The sets give the same bits, so only their names tell.
TEST(Kernels, TheWidestSetRunsAndASetAskedForIsUsed) {
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2");
    const char* cap = std::getenv("KESTREL_SIMD");
    EXPECT_STREQ(KestrelKernels().Name,
                 avx2 && (!cap || std::strcmp(cap, "avx2") == 0) ? "avx2" : "sse2");
    const SKestrelKernels* inUse = &KestrelKernels();
    const struct {
        EKestrelSimd Simd;
        const char* Name;
        bool Runs;
    } sets[] = {{EKestrelSimd::Sse2, "sse2", true}, {EKestrelSimd::Avx2, "avx2", avx2}};
    for (const auto& set : sets) {
        ASSERT_EQ(KestrelUseKernels(set.Simd), set.Runs) << set.Name;
        if (set.Runs) {
            EXPECT_STREQ(KestrelKernels().Name, set.Name);
        }
    }
    KestrelUseKernels(*inUse);
}

// The gate's look at a host's block: sound is a finite sample other than zero, wherever
// it falls (a register's lanes, or the tail past them, n = 11); zeros of both signs,
// infinities and NaN are silence.
TEST(Kernels, TheGateTellsSoundFromSilenceInEveryLane) {
    const double quiet[] = {0.0, -0.0, INFINITY, -INFINITY, NAN};
    const double loud[] = {1e-310, -1e-45, 0.5, -3.0, 1e300};
    EachKernelSet([&](const char* set) {
        for (int at = 0; at < 11; at++)
            for (double v : quiet)
                for (bool sound : {false, true}) {
                    std::vector<double> d(11, quiet[at % 5]);
                    d[at] = sound ? loud[at % 5] : v;
                    std::vector<float> f(d.begin(), d.end());
                    const bool floats = f[at] != 0 && std::isfinite(f[at]);
                    EXPECT_EQ(KestrelKernels().SilentDoubles(d.data(), 11), !sound)
                        << set << ", " << d[at] << " at " << at;
                    EXPECT_EQ(KestrelKernels().SilentFloats(f.data(), 11), !floats)
                        << set << ", " << f[at] << " at " << at;
                }
    });
}

// A host's samples in and out, and the cleaning of what comes in: each lane and the
// tail past the last whole register (n = 11) as the plain conversions give them.
TEST(Kernels, SamplesCrossBetweenHostAndMachineAsPlainConversionsDo) {
    const double tiny = 4.9e-324, big = 1e300;
    const float in[11] = {0.5f,    -0.0f, 1e-45f, -3.25f, 1e38f, 0.1f,
                          -1e-40f, 7.0f,  2.5f,   -0.3f,  9e9f};
    // 1e-40 and -2e-39 are normal doubles that narrow to subnormal floats: written as
    // zeros of their sign, in a register's lanes and in the tail past them.
    const double bad[11] = {NAN, 1e-40, INFINITY, -INFINITY, tiny,  -0.0,
                            big, -big,  0.3,      NAN,       -2e-39};
    EachKernelSet([&](const char* set) {
        double wide[11], clean[11];
        float narrow[11];
        KestrelKernels().Widen(in, wide, 11);
        KestrelKernels().Narrow(bad, narrow, 11);
        KestrelKernels().Clean(bad, clean, 11);
        for (int i = 0; i < 11; i++) {
            const double widened = in[i], kept = std::isfinite(bad[i]) ? bad[i] : 0.0;
            float narrowed = static_cast<float>(bad[i]);
            if (std::fpclassify(narrowed) == FP_SUBNORMAL) narrowed = std::copysign(0.0f, narrowed);
            EXPECT_EQ(std::memcmp(&wide[i], &widened, 8), 0) << set << " widen " << i;
            EXPECT_EQ(std::memcmp(&clean[i], &kept, 8), 0) << set << " clean " << i;
            EXPECT_EQ(std::memcmp(&narrow[i], &narrowed, 4), 0) << set << " narrow " << i;
        }
    });
}
