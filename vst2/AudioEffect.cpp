/*
 * Gives a VST 2 effect class its C face. The constructor fills the AEffect struct held inside the
 * object, and its function pointers are static trampolines: each recovers the object from the
 * object field, calls a virtual method and turns any exception into a zero answer or silence.
 * dispatcher turns opcodes into those virtual calls, callHost and its wrappers go the other way to
 * the host, and the string helpers format values into the host's text buffers.
 */
#include "vst2/AudioEffect.h"

#include <cmath>
#include <cstring>

namespace {

// Copies at most maxLen characters and always terminates at maxLen.
void CopyBounded(char* text, const char* source, VstInt32 maxLen) {
    // The buffer must hold maxLen + 1 characters, since the terminator goes at text[maxLen];
    // source must not be null.
    if (!text || maxLen < 0) return;
    std::strncpy(text, source, static_cast<size_t>(maxLen));
    text[maxLen] = 0;
}

void ZeroOutputs(float** outputs, VstInt32 channels, VstInt32 frames) {
    // A null array or a null channel is skipped, not written.
    for (VstInt32 c = 0; outputs && c < channels; c++)
        if (outputs[c])
            for (VstInt32 i = 0; i < frames; i++)
                outputs[c][i] = 0.0f;
}

void ZeroOutputs(double** outputs, VstInt32 channels, VstInt32 frames) {
    for (VstInt32 c = 0; outputs && c < channels; c++)
        if (outputs[c])
            for (VstInt32 i = 0; i < frames; i++)
                outputs[c][i] = 0.0;
}

AudioEffect* Object(AEffect* e) {
    return e ? static_cast<AudioEffect*>(e->object) : nullptr;
}

} // namespace

// The editor's defaults: getRect reports no rectangle, open stores the parent window but reports
// failure, and close forgets the window.
bool AEffEditor::getRect(ERect** rect) {
    if (rect) *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* parent) {
    systemWindow = parent;
    return false;
}

void AEffEditor::close() {
    systemWindow = nullptr;
}

// Sample rate and block size start at 44100 and 1024 until the host sets them.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), editor(nullptr), sampleRate(44100.0f), blockSize(1024),
      numPrograms(numPrograms), numParams(numParams), curProgram(0) {
    // Zeroing first leaves every field not set below at 0.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = DispatchEffectClass;
    cEffect.process = processClass;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    // Starts as one input and two outputs, with only the replacing flag set.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = CCONST('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processClassReplacing;
    cEffect.processDoubleReplacing = processClassDoubleReplacing;
}

AudioEffect::~AudioEffect() {
    // Deletes the editor last given to setEditor.
    delete editor;
}

VstIntPtr AudioEffect::DispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index,
                                           VstIntPtr value, void* ptr, float opt) {
    AudioEffect* effect = Object(e);
    if (!effect) return 0;
    try {
        if (opcode == effClose) {
            effect->dispatcher(opcode, index, value, ptr, opt);
            // The subclass's dispatcher sees effClose first; the delete then frees cEffect too, so
            // the host's AEffect pointer is dead once this returns 1.
            delete effect;
            return 1;
        }
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        // Any exception becomes the answer 0 for the host.
        return 0;
    }
}

void AudioEffect::processClass(AEffect* e, float** in, float** out, VstInt32 frames) {
    try {
        // A throw is swallowed and the outputs are left as the effect wrote them.
        if (AudioEffect* effect = Object(e)) effect->process(in, out, frames);
    } catch (...) {
    }
}

void AudioEffect::processClassReplacing(AEffect* e, float** in, float** out, VstInt32 frames) {
    AudioEffect* effect = Object(e);
    if (!effect) return;
    try {
        effect->processReplacing(in, out, frames);
    } catch (...) {
        // A block that could not be processed is silence, never garbage.
        ZeroOutputs(out, e->numOutputs, frames);
    }
}

void AudioEffect::processClassDoubleReplacing(AEffect* e, double** in, double** out,
                                              VstInt32 frames) {
    AudioEffect* effect = Object(e);
    if (!effect) return;
    try {
        effect->processDoubleReplacing(in, out, frames);
    } catch (...) {
        ZeroOutputs(out, e->numOutputs, frames);
    }
}

void AudioEffect::setParameterClass(AEffect* e, VstInt32 index, float value) {
    try {
        if (AudioEffect* effect = Object(e)) effect->setParameter(index, value);
    } catch (...) {
    }
}

float AudioEffect::getParameterClass(AEffect* e, VstInt32 index) {
    try {
        if (AudioEffect* effect = Object(e)) return effect->getParameter(index);
    } catch (...) {
    }
    // A null effect and a throw both read as 0.
    return 0.0f;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    char* text = static_cast<char*>(ptr);
    // Each case delegates in one line; calls without an answer answer 0.
    const VstInt32 v = static_cast<VstInt32>(value);
    switch (opcode) {
    case effOpen: return open(), 0;
    case effClose: return close(), 0;
    // A program number not below numPrograms is ignored and still answers 0.
    case effSetProgram: return value < numPrograms ? (setProgram(v), 0) : 0;
    case effGetProgram: return getProgram();
    case effSetProgramName: return text ? (setProgramName(text), 0) : 0;
    case effGetProgramName: return text ? (getProgramName(text), 0) : 0;
    case effGetParamLabel: return text ? (getParameterLabel(index, text), 0) : 0;
    case effGetParamDisplay: return text ? (getParameterDisplay(index, text), 0) : 0;
    case effGetParamName: return text ? (getParameterName(index, text), 0) : 0;
    // getVu's range of 0..1 is scaled to 0..32767.
    case effGetVu: return static_cast<VstIntPtr>(getVu() * 32767.0f);
    case effSetSampleRate: return setSampleRate(opt), 0;
    case effSetBlockSize: return setBlockSize(v), 0;
    // A nonzero value resumes the effect; zero suspends it.
    case effMainsChanged: return value ? (resume(), 0) : (suspend(), 0);
    case effEditGetRect: return editor && ptr ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
    // Answers 1 only when the editor reports that it opened.
    case effEditOpen: return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose: return editor ? (editor->close(), 0) : 0;
    case effEditIdle: return editor ? (editor->idle(), 0) : 0;
    case effIdentify: return CCONST('N', 'v', 'E', 'f');
    // A nonzero index is passed as the flag that getChunk and setChunk take.
    case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk: return ptr ? setChunk(ptr, v, index != 0) : 0;
    default: return 0;
    }
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    setParameter(index, value);
    // The host hears of the change after the effect has taken it, with the value carried in opt.
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt) {
    // Without a host every call answers 0, which the wrappers below turn into their defaults.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 AudioEffect::getMasterVersion() {
    const VstIntPtr version = callHost(audioMasterVersion);
    // A host that answers 0 is taken as version 1.
    return version ? static_cast<VstInt32>(version) : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() {
    return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle() {
    callHost(audioMasterIdle);
}

float AudioEffect::updateSampleRate() {
    const VstIntPtr rate = callHost(audioMasterGetSampleRate);
    // Only a positive answer replaces the stored rate; otherwise the last value stays.
    if (rate > 0) sampleRate = static_cast<float>(rate);
    return sampleRate;
}

VstInt32 AudioEffect::updateBlockSize() {
    const VstIntPtr frames = callHost(audioMasterGetBlockSize);
    if (frames > 0) blockSize = static_cast<VstInt32>(frames);
    return blockSize;
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    // The has-editor flag follows whether an editor is set.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::float2string(float value, char* text, VstInt32 maxLen) {
    if (std::isnan(value)) {
        CopyBounded(text, "NaN", maxLen);
        return;
    }
    if ((value < 0 && -value > 9999999.0) || value > 99999999.0) {
        CopyBounded(text, "Huge!", maxLen);
        return;
    }
    const bool negative = value < 0;
    const double magnitude = std::fabs(static_cast<double>(value));
    double integer = std::floor(magnitude);
    const double fraction = magnitude - integer;
    // c counts the characters up to and including the point, sign included, and 8 - c places
    // follow, eight characters in all: 12.5 gives c = 3 and 5 places, 0.5 × 100000 = 50000, so
    // "12.50000".
    int c = negative ? 3 : 2;
    // Digits are produced right to left into the end of a scratch string.
    char digits[32];
    int at = sizeof digits - 1;
    digits[at] = 0;
    // The units digit is always written, so values below 1 start with "0".
    digits[--at] = static_cast<char>('0' + static_cast<int>(std::fmod(integer, 10.0)));
    integer = std::floor(integer / 10.0);
    while (integer >= 1 && c <= 7) {
        digits[--at] = static_cast<char>('0' + static_cast<int>(std::fmod(integer, 10.0)));
        integer = std::floor(integer / 10.0);
        c++;
    }
    if (negative) digits[--at] = '-';
    char out[64];
    std::strcpy(out, digits + at);
    std::strcat(out, ".");
    if (c < 8) {
        const int places = 8 - c;
        double m = fraction * std::pow(10.0, places);
        char fractional[16];
        fractional[places] = 0;
        for (int i = places - 1; i >= 0; i--) {
            // Digits fill from the right, each the last digit of m before m is divided by 10.
            fractional[i] =
                m > 0 ? static_cast<char>('0' + static_cast<int>(std::fmod(m, 10.0))) : '0';
            m /= 10.0;
        }
        std::strcat(out, fractional);
    }
    CopyBounded(text, out, maxLen);
}

void AudioEffect::int2string(VstInt32 value, char* text, VstInt32 maxLen) {
    // Nine decimal places at most: larger magnitudes either way are "Huge!".
    if (value > 99999999 || value < -999999999) {
        CopyBounded(text, "Huge!", maxLen);
        return;
    }
    char out[16];
    int n = 0;
    if (value < 0) out[n++] = '-';
    int magnitude = value < 0 ? -value : value;
    bool started = false;
    for (int divisor = 100000000; divisor >= 1; divisor /= 10) {
        const int digit = magnitude / divisor;
        magnitude %= divisor;
        // Leading zeros are skipped; divisor 1 always writes a digit, so 0 gives "0" and -42 gives
        // "-42".
        if (digit || started || divisor == 1) {
            out[n++] = static_cast<char>('0' + digit);
            started = true;
        }
    }
    out[n] = 0;
    CopyBounded(text, out, maxLen);
}

void AudioEffect::dB2string(float value, char* text, VstInt32 maxLen) {
    // Gains of 0 or less read as minus infinity; a gain of 1 is 0 dB, written "0.000000".
    if (value <= 0)
        CopyBounded(text, "-oo", maxLen);
    else
        float2string(static_cast<float>(20.0 * std::log10(value)), text, maxLen);
}

void AudioEffect::Hz2string(float samples, char* text, VstInt32 maxLen) {
    // samples is a period: 100 samples at 44100 Hz are 441 Hz, and a period of 0 reads as 0.
    float2string(samples == 0 ? 0.0f : sampleRate / samples, text, maxLen);
}

void AudioEffect::ms2string(float samples, char* text, VstInt32 maxLen) {
    // 441 samples at 44100 Hz are 10 ms.
    float2string(samples * 1000.0f / sampleRate, text, maxLen);
}
