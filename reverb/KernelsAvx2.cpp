// The kernels for AVX2 (this file alone is compiled with -mavx2, and never with fused
// multiply-adds): run only where KestrelKernels finds the processor has it.
#include "reverb/Kernels.h"

namespace KestrelKernelsAvx2 {
#define KESTREL_LANES 4
#include "reverb/KernelBodies.h"
} // namespace KestrelKernelsAvx2

extern const SKestrelKernels KestrelAvx2Kernels = KestrelKernelsAvx2::Table("avx2");
