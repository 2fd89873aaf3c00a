#include "reverb/Kernels.h"

#include <atomic>

extern const SKestrelKernels KestrelSse2Kernels;
extern const SKestrelKernels KestrelAvx2Kernels;

namespace {

bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    // Also asks whether the system saves the wide registers (the OSXSAVE and XCR0 bits).
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// Chosen when the library loads, so that the audio thread's first call finds it made.
std::atomic<const SKestrelKernels*> Chosen{HasAvx2() ? &KestrelAvx2Kernels : &KestrelSse2Kernels};

} // namespace

const SKestrelKernels& KestrelKernels() {
    return *Chosen.load(std::memory_order_relaxed);
}

const SKestrelKernels* KestrelKernelSet(EKestrelSimd simd) {
    if (simd == EKestrelSimd::Sse2) return &KestrelSse2Kernels;
    return HasAvx2() ? &KestrelAvx2Kernels : nullptr;
}

bool KestrelUseKernels(EKestrelSimd simd) {
    const SKestrelKernels* set = KestrelKernelSet(simd);
    if (set) Chosen.store(set, std::memory_order_relaxed);
    return set != nullptr;
}
