// What a musician hears of a room, measured from its impulse response: the reverberation
// time (T30), the early decay time (EDT), both from the response's backward-integrated
// energy, and the first reflection's delay after the direct sound.
#pragma once

#include "AudioFile.h"

struct SRoomMeasures {
    double T30 = 0;             // seconds: 60 dB at the slope of the fall from -5 to -35 dB
    double Edt = 0;             // seconds: 60 dB at the slope of the fall from 0 to -10 dB
    double FirstReflection = 0; // seconds from the direct sound to the next arrival
};

// The response of one channel to a unit impulse at frame 0 of the same channel. A fall
// that never reaches -35 dB gives a T30 of 0.
SRoomMeasures MeasureRoom(const std::vector<float>& response, int sampleRate);
