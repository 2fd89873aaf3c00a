// The kernels for AVX2 (this file alone is compiled with -mavx2, and never with fused
// multiply-adds): run only where KestrelKernels finds the processor has it.
#include "reverb/Kernels.h"

namespace KestrelKernelsAvx2 {
#define KESTREL_LANES 4
#include "reverb/KernelBodies.h"
} // namespace KestrelKernelsAvx2

extern const SKestrelKernels KestrelAvx2Kernels = KestrelKernelsAvx2::Table("avx2");

// The AVX-512 set's network too: its four lanes fill an AVX2 register, and the same
// code built for AVX-512 ran slower.
void KestrelAvx2Network(SKestrelNetworkBlock* block, const double* inL, const double* inR,
                        double* outL, double* outR, int n) {
    KestrelKernelsAvx2::NetworkBody(block, inL, inR, outL, outR, n);
}
