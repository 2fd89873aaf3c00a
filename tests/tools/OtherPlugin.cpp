// A VST 2.4 effect that is not ours, for the renderer's tests: fourteen parameters as ours
// has, so that anything applying our presets to it by index would seem to work.
#include "vst2/VstInterface.h"

#include <cstring>

namespace {

float Values[14];

VstIntPtr VSTCALLBACK Dispatch(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr,
                               float) {
    if (opcode == effGetParamName && ptr && index >= 0 && index < 14)
        std::strcpy(static_cast<char*>(ptr), "Knob");
    return 0;
}

void VSTCALLBACK Through(AEffect*, float** in, float** out, VstInt32 frames) {
    for (int c = 0; c < 2; c++)
        std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
}

void VSTCALLBACK Set(AEffect*, VstInt32 index, float value) {
    if (index >= 0 && index < 14) Values[index] = value;
}

float VSTCALLBACK Get(AEffect*, VstInt32 index) {
    return index >= 0 && index < 14 ? Values[index] : 0.0f;
}

AEffect Effect = {kEffectMagic,
                  Dispatch,
                  nullptr,
                  Set,
                  Get,
                  0,
                  14,
                  2,
                  2,
                  effFlagsCanReplacing,
                  0,
                  0,
                  0,
                  0,
                  0,
                  1.0f,
                  nullptr,
                  nullptr,
                  CCONST('O', 't', 'h', 'r'),
                  1,
                  Through,
                  nullptr,
                  {}};

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) {
    return &Effect;
}
