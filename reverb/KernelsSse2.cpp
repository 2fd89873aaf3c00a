// The kernels for SSE2: the flags every build has.
#include "reverb/Kernels.h"

namespace KestrelKernelsSse2 {
#define KESTREL_LANES 2
#include "reverb/KernelBodies.h"
} // namespace KestrelKernelsSse2

extern const SKestrelKernels KestrelSse2Kernels = KestrelKernelsSse2::Table("sse2");
