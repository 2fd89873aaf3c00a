// Runs a check once with each instruction set's kernels that this processor can run,
// then goes back to the set in use.
#pragma once

#include "reverb/Kernels.h"

#include <cstdio>

template <typename Check> void EachKernelSet(Check check) {
    const SKestrelKernels* inUse = &KestrelKernels();
    for (EKestrelSimd simd : KestrelEverySimd) {
        if (KestrelUseKernels(simd))
            check(KestrelKernels().Name);
        else
            std::printf("set %d cannot run here: not checked\n", static_cast<int>(simd));
    }
    KestrelUseKernels(*inUse);
}
