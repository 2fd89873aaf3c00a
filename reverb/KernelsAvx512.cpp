// The kernels for AVX-512 (this file alone is compiled with -mavx512f, and never with
// fused multiply-adds): run only where KestrelKernels finds the processor and system
// have it. The tap sums take eight samples a register; the network and the
// room are AVX2's.
#include "reverb/Kernels.h"

namespace KestrelKernelsAvx512 {
#define KESTREL_LANES 8
#include "reverb/KernelBodies.h"
} // namespace KestrelKernelsAvx512

void KestrelAvx2Network(SKestrelNetworkBlock* block, const double* inL, const double* inR,
                        double* outL, double* outR, int n);
void KestrelAvx2Room(SKestrelNetworkBlock* block, const SKestrelRoomBlock* room, double* outL,
                     double* outR, int n);

extern const SKestrelKernels KestrelAvx512Kernels = {"avx512", KestrelKernelsAvx512::ConvolveBody,
                                                     KestrelKernelsAvx512::FadeBody,
                                                     KestrelAvx2Network, KestrelAvx2Room};
