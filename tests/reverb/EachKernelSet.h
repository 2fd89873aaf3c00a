// Runs a check once with each instruction set's kernels that this processor can run,
// then goes back to the set in use.
#pragma once

#include "reverb/Kernels.h"

#include <cstdio>
#include <initializer_list>

template <typename Check> void EachKernelSet(Check check) {
    const SKestrelKernels* inUse = &KestrelKernels();
    for (EKestrelSimd simd : {EKestrelSimd::Sse2, EKestrelSimd::Avx2}) {
        if (KestrelUseKernels(simd))
            check(KestrelKernels().Name);
        else
            std::printf("set %d cannot run here: not checked\n", static_cast<int>(simd));
    }
    for (EKestrelSimd simd : {EKestrelSimd::Sse2, EKestrelSimd::Avx2})
        if (KestrelKernelSet(simd) == inUse) KestrelUseKernels(simd);
}
