// The kernels for AVX2 (this file alone is compiled with -mavx2, and never with fused
// multiply-adds): run only where KestrelKernels finds the processor has it.
#include "reverb/Kernels.h"

namespace KestrelKernelsAvx2 {
#define KESTREL_LANES 4
#include "reverb/KernelBodies.h"
} // namespace KestrelKernelsAvx2

extern const SKestrelKernels KestrelAvx2Kernels = KestrelKernelsAvx2::Table("avx2");

// The AVX-512 set's network and room too: 512-bit work in flight closes one of the
// ports the network's 256-bit arithmetic runs on, and the room measured slower so.
void KestrelAvx2Network(SKestrelNetworkBlock* block, const double* inL, const double* inR,
                        double* outL, double* outR, int n) {
    KestrelKernelsAvx2::NetworkBody(block, inL, inR, outL, outR, n);
}

void KestrelAvx2Room(SKestrelNetworkBlock* block, const SKestrelRoomBlock* room, double* outL,
                     double* outR, int n) {
    KestrelKernelsAvx2::RoomBody(block, room, outL, outR, n);
}
