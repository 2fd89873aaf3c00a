#include "reverb/Kernels.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

extern const SKestrelKernels KestrelSse2Kernels;
extern const SKestrelKernels KestrelAvx2Kernels;

namespace {

// Also asks whether the system saves the wide registers (the OSXSAVE and XCR0 bits).
bool Has(EKestrelSimd simd) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    switch (simd) {
    case EKestrelSimd::Sse2: return true;
    case EKestrelSimd::Avx2: return __builtin_cpu_supports("avx2");
    }
#endif
    return simd == EKestrelSimd::Sse2;
}

// The widest set that runs here, or none wider than KESTREL_SIMD names ("sse2", "avx2").
const SKestrelKernels* Widest() {
    const char* cap = std::getenv("KESTREL_SIMD");
    bool allowed = !cap;
    const SKestrelKernels* set = KestrelKernelSet(EKestrelSimd::Avx2);
    if (set && cap && std::strcmp(cap, set->Name) == 0) allowed = true;
    return set && allowed ? set : &KestrelSse2Kernels;
}

// Chosen when the library loads, so that the audio thread's first call finds it made.
std::atomic<const SKestrelKernels*> Chosen{Widest()};

} // namespace

const SKestrelKernels& KestrelKernels() {
    return *Chosen.load(std::memory_order_relaxed);
}

const SKestrelKernels* KestrelKernelSet(EKestrelSimd simd) {
    if (!Has(simd)) return nullptr;
    return simd == EKestrelSimd::Avx2 ? &KestrelAvx2Kernels : &KestrelSse2Kernels;
}

bool KestrelUseKernels(EKestrelSimd simd) {
    const SKestrelKernels* set = KestrelKernelSet(simd);
    if (set) Chosen.store(set, std::memory_order_relaxed);
    return set != nullptr;
}

void KestrelUseKernels(const SKestrelKernels& set) {
    Chosen.store(&set, std::memory_order_relaxed);
}
