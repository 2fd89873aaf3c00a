// Runs a check once with each instruction set's kernels that this processor can run,
// then goes back to the set in use.
#pragma once

#include "reverb/Kernels.h"

#include <cstdio>
#include <cstring>

template <typename Check> void EachKernelSet(Check check) {
    const bool wide = std::strcmp(KestrelKernels().Name, "avx2") == 0;
    for (EKestrelSimd simd : {EKestrelSimd::Sse2, EKestrelSimd::Avx2}) {
        if (KestrelUseKernels(simd))
            check(KestrelKernels().Name);
        else
            std::printf("no AVX2 here: only SSE2 checked\n");
    }
    KestrelUseKernels(wide ? EKestrelSimd::Avx2 : EKestrelSimd::Sse2);
}
