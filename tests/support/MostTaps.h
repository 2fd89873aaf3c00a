// The room with the most taps (about 22 a side at 44.1 kHz): 10 m × 10 m, no absorption,
// the nodes scattered. What the benchmarks and the output hashes measure besides the
// default room.
#pragma once

#include "reverb/Kestrel.h"

inline void SetMostTaps(CKestrel& k) {
    const double positions[8] = {0.059, 0.299, 0.968, 0.876, 0.306, 0.859, 0.31, 0.939};
    for (int i = 0; i < 8; i++)
        k.SetProperty(i, positions[i]);
    k.SetProperty(KestrelRoomWidth, 0.0);
    k.SetProperty(KestrelRoomHeight, 0.0);
    k.SetProperty(KestrelWallAbsorb, 0.0);
}
