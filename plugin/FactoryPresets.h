// The factory presets: one table, which every format lists and loads and the renderer
// renders (kestrel-render --preset), and from which the build writes the LV2 presets and
// the VST 3 preset files. Each is a name, a bank and the values in the
// parameters' order. Names and their order are stored by hosts (program numbers, load
// keys, preset URIs): add at the end, never rename. The values were chosen by measuring
// each room (kestrel-render --list-presets --measure); they are float literals, so the
// VST 2 plug-in's float parameters and the other formats' doubles hold the same numbers.
// Constant data, any thread.
#pragma once

#include "reverb/Parameters.h"

#include <cctype>
#include <cstring>
#include <string>

struct SKestrelPreset {
    const char* Name;
    int Bank; // index into KestrelPresetBanks
    // Src L x, y; Src R x, y; Dst L x, y; Dst R x, y; Room Width, Room Height, Wall Absorb,
    // Feedback, Cutoff, Gain
    double Values[KestrelPropertyCount];
};

inline constexpr const char* KestrelPresetBanks[] = {"Small Rooms", "Medium Rooms",
                                                     "Large Rooms and Halls", "Special Spaces"};
inline constexpr int KestrelPresetBankCount = 4;

inline constexpr SKestrelPreset KestrelPresets[] = {
    {"Tight Small Room",
     0,
     {0.3f, 0.3f, 0.7f, 0.3f, 0.4f, 0.7f, 0.6f, 0.7f, 0.0f, 0.0f, 0.75f, 0.3f, 0.85f, 0.7f}},
    {"Bright Small Room",
     0,
     {0.2f, 0.2f, 0.8f, 0.2f, 0.4f, 0.8f, 0.6f, 0.8f, 0.1f, 0.1f, 0.3f, 0.38f, 1.0f, 0.7f}},
    {"Warm Small Room",
     0,
     {0.2f, 0.25f, 0.8f, 0.25f, 0.35f, 0.75f, 0.65f, 0.75f, 0.15f, 0.1f, 0.5f, 0.45f, 0.6f, 0.7f}},
    {"Drum Room",
     0,
     {0.25f, 0.15f, 0.75f, 0.15f, 0.3f, 0.85f, 0.7f, 0.85f, 0.2f, 0.15f, 0.35f, 0.45f, 0.9f, 0.7f}},
    {"Medium Studio",
     1,
     {0.2f, 0.2f, 0.8f, 0.2f, 0.4f, 0.8f, 0.6f, 0.8f, 0.3f, 0.25f, 0.5f, 0.5f, 0.85f, 0.7f}},
    {"Live Room",
     1,
     {0.15f, 0.3f, 0.85f, 0.3f, 0.35f, 0.7f, 0.65f, 0.7f, 0.35f, 0.3f, 0.25f, 0.55f, 0.95f, 0.7f}},
    {"Warm Chamber",
     1,
     {0.3f, 0.2f, 0.7f, 0.2f, 0.4f, 0.75f, 0.6f, 0.75f, 0.4f, 0.35f, 0.45f, 0.58f, 0.65f, 0.7f}},
    {"Bright Chamber",
     1,
     {0.3f, 0.2f, 0.7f, 0.2f, 0.4f, 0.75f, 0.6f, 0.75f, 0.45f, 0.4f, 0.2f, 0.6f, 1.0f, 0.7f}},
    {"Large Hall",
     2,
     {0.3f, 0.15f, 0.7f, 0.15f, 0.4f, 0.8f, 0.6f, 0.8f, 0.65f, 0.6f, 0.35f, 0.64f, 0.8f, 0.7f}},
    {"Dark Concert Hall",
     2,
     {0.35f, 0.1f, 0.65f, 0.1f, 0.4f, 0.85f, 0.6f, 0.85f, 0.75f, 0.7f, 0.4f, 0.67f, 0.55f, 0.7f}},
    {"Bright Cathedral",
     2,
     {0.4f, 0.1f, 0.6f, 0.1f, 0.45f, 0.9f, 0.55f, 0.9f, 1.0f, 0.9f, 0.15f, 0.73f, 0.95f, 0.7f}},
    {"Endless Hall",
     2,
     {0.4f, 0.2f, 0.6f, 0.2f, 0.45f, 0.8f, 0.55f, 0.8f, 1.0f, 1.0f, 0.3f, 0.78f, 0.75f, 0.7f}},
    {"Long Corridor",
     3,
     {0.4f, 0.05f, 0.6f, 0.05f, 0.4f, 0.95f, 0.6f, 0.95f, 0.0f, 1.0f, 0.2f, 0.59f, 0.85f, 0.7f}},
    {"Wide Stereo Field",
     3,
     {0.0f, 0.3f, 1.0f, 0.3f, 0.25f, 0.7f, 0.75f, 0.7f, 0.5f, 0.3f, 0.35f, 0.56f, 0.9f, 0.7f}},
    {"Close Listener",
     3,
     {0.45f, 0.45f, 0.55f, 0.45f, 0.45f, 0.5f, 0.55f, 0.5f, 0.3f, 0.35f, 0.4f, 0.52f, 0.9f, 0.7f}},
    {"Distant Listener",
     3,
     {0.4f, 0.0f, 0.6f, 0.0f, 0.4f, 1.0f, 0.6f, 1.0f, 0.6f, 0.8f, 0.3f, 0.63f, 0.8f, 0.7f}},
    {"Damped Booth",
     3,
     {0.3f, 0.3f, 0.7f, 0.3f, 0.4f, 0.7f, 0.6f, 0.7f, 0.0f, 0.0f, 1.0f, 0.1f, 0.7f, 0.7f}},
};
inline constexpr int KestrelPresetCount = sizeof KestrelPresets / sizeof KestrelPresets[0];

// The stable key of a name: "Dark Concert Hall" is "dark-concert-hall". CLAP load keys,
// sound-pack ids and LV2 preset and bank URIs are made of it.
inline std::string KestrelKey(const char* name) {
    std::string key;
    for (const char* c = name; *c; c++)
        key += *c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return key;
}
inline std::string KestrelPresetKey(const SKestrelPreset& preset) {
    return KestrelKey(preset.Name);
}

// The index of a preset by its name (any case) or its key; -1 for none.
inline int KestrelFindPreset(const char* nameOrKey) {
    if (!nameOrKey) return -1;
    for (int i = 0; i < KestrelPresetCount; i++) {
        const SKestrelPreset& p = KestrelPresets[i];
        bool same = std::strlen(p.Name) == std::strlen(nameOrKey);
        for (size_t k = 0; same && p.Name[k]; k++)
            same = std::tolower(static_cast<unsigned char>(p.Name[k])) ==
                   std::tolower(static_cast<unsigned char>(nameOrKey[k]));
        if (same || KestrelPresetKey(p) == nameOrKey) return i;
    }
    return -1;
}
