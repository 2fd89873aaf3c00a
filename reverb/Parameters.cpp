/*
 * Holds the reverb's constant parameter tables and the unit that each display scale ends in.
 */
#include "reverb/Parameters.h"

extern "C" const char* const KestrelPropertyNames[KestrelPropertyCount] = {
    "Src Left X",  "Src Left Y",  "Src Right X", "Src Right Y", "Dst Left X",
    "Dst Left Y",  "Dst Right X", "Dst Right Y", "Room Width",  "Room Height",
    "Wall Absorb", "Feedback",    "Cutoff",      "Gain"};

// Defaults are in [0, 1]. The sources sit mirrored at 20% and 80%, and the listeners at 40% and
// 60%. A room value of 0.0 shows as 10 m. A Cutoff of 1.0 is a quarter of the rate (11025 Hz at
// 44100). A Gain of 0.7 is 60 × 0.7 − 40 = 2 dB.
const SKestrelParameter KestrelParameters[KestrelPropertyCount] = {
    {"SrcL X", "src_left_x", 0.2, EKestrelScale::Percent},
    {"SrcL Y", "src_left_y", 0.2, EKestrelScale::Percent},
    {"SrcR X", "src_right_x", 0.8, EKestrelScale::Percent},
    {"SrcR Y", "src_right_y", 0.2, EKestrelScale::Percent},
    {"DstL X", "dst_left_x", 0.4, EKestrelScale::Percent},
    {"DstL Y", "dst_left_y", 0.8, EKestrelScale::Percent},
    {"DstR X", "dst_right_x", 0.6, EKestrelScale::Percent},
    {"DstR Y", "dst_right_y", 0.8, EKestrelScale::Percent},
    {"Width", "room_width", 0.0, EKestrelScale::Metres},
    {"Height", "room_height", 0.0, EKestrelScale::Metres},
    {"Absorb", "wall_absorb", 0.5, EKestrelScale::Percent},
    {"Feedbk", "feedback", 0.5, EKestrelScale::Percent},
    {"Cutoff", "cutoff", 1.0, EKestrelScale::Cutoff},
    {"Gain", "gain", 0.7, EKestrelScale::Decibels},
};

// Percent leaves the switch and shares the fallback, so any value outside the enumerators also
// reads "%".
const char* KestrelScaleUnit(EKestrelScale scale) {
    switch (scale) {
    case EKestrelScale::Metres: return "m";
    case EKestrelScale::Cutoff: return "Hz";
    case EKestrelScale::Decibels: return "dB";
    case EKestrelScale::Percent: break;
    }
    return "%";
}
