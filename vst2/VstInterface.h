// The VST 2.4 plug-in interface as a host sees it: the effect record, the opcodes in
// both directions and the records passed with them. Written from the interface's
// published layout and numbers.
#pragma once

#include <cstddef>
#include <cstdint>

// Declares, as plain C layouts, the VST 2.4 calling surface: the fixed-width integer types, the
// calling convention, the function-pointer types, the effect record, the opcode numbers for calls
// into the plug-in and back to the host, and the event, parameter-property and patch records those
// calls carry. Nothing here runs. A host reads the AEffect record's fields and calls through its
// pointers. The static_asserts pin sizes and offsets, so a packing mismatch fails the build
// instead of corrupting calls. The opcode enums number their entries implicitly from a start
// value, so the asserts at the end of each table catch any entry inserted or removed.
typedef int16_t VstInt16;
typedef int32_t VstInt32;
// Pointer-sized so the dispatcher's value and return can carry a pointer: 8 bytes in 64-bit builds
// and 4 in 32-bit ones, which is why AEffect's layout differs between the two.
typedef intptr_t VstIntPtr;

#if defined(_WIN32) && !defined(_WIN64)
// Only 32-bit Windows has competing calling conventions, so only there do the pointers name
// __cdecl; elsewhere the macro is empty and the platform's single convention applies.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// Declared ahead because every callback type below takes an AEffect* before the record is defined.
struct AEffect;

// The host's callback, handed to the plug-in at creation: the plug-in passes an audioMaster
// opcode, index, value, ptr and opt carry that opcode's arguments, and the return value is the
// host's answer.
typedef VstIntPtr(VSTCALLBACK* audioMasterCallback)(AEffect* effect, VstInt32 opcode,
                                                    VstInt32 index, VstIntPtr value, void* ptr,
                                                    float opt);
// The plug-in's single entry for every eff opcode, with the same argument shape as the host's
// callback.
typedef VstIntPtr(VSTCALLBACK* AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode,
                                                      VstInt32 index, VstIntPtr value, void* ptr,
                                                      float opt);
// Audio callbacks get one pointer per channel in inputs and outputs, each pointing to sampleFrames
// samples.
typedef void(VSTCALLBACK* AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectProcessDoubleProc)(AEffect* effect, double** inputs,
                                                    double** outputs, VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float value);
typedef float(VSTCALLBACK* AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// Packs four characters into one 32-bit value with the first in the top byte: CCONST('a', 'b',
// 'c', 'd') is 0x61626364.
#define CCONST(a, b, c, d)                                                                         \
    ((static_cast<VstInt32>(a) << 24) | (static_cast<VstInt32>(b) << 16) |                         \
     (static_cast<VstInt32>(c) << 8) | static_cast<VstInt32>(d))

// The value a host checks in AEffect::magic before it treats a pointer as an effect record.
enum : VstInt32 { kEffectMagic = CCONST('V', 's', 't', 'P') };

// Field order and types fix the record's layout, so no field may be added, moved or resized
// without breaking every host.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // deprecated accumulating call
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    // The host sizes program lists and channel arrays from these counts, and numParams bounds the
    // index it passes to setParameter and getParameter.
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A bitwise OR of VstAEffectFlags values.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay; // samples
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // Left to the plug-in: the callbacks receive only the AEffect pointer, so this field is where
    // they can find their own object.
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    // Replaces the contents of the outputs, unlike the deprecated process, which adds to them.
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// A host and a plug-in built by different compilers must agree on every byte.
#if INTPTR_MAX == INT64_MAX
static_assert(sizeof(AEffect) == 192, "AEffect is 192 bytes in a 64-bit build");
// On 64 bits the 4-byte magic is followed by 4 bytes of padding, so the 8-byte dispatcher pointer
// is aligned at 8.
static_assert(offsetof(AEffect, dispatcher) == 8, "padding after magic");
// Four pointers end at 40; five 32-bit fields run from 40 to 60; 4 bytes of padding then align
// resvd1 to 64.
static_assert(offsetof(AEffect, resvd1) == 64, "padding after flags");
static_assert(offsetof(AEffect, object) == 96, "object at 96");
// uniqueID and version share one 8-byte slot at 112, which leaves processReplacing aligned at 120.
static_assert(offsetof(AEffect, uniqueID) == 112, "uniqueID at 112");
static_assert(offsetof(AEffect, processReplacing) == 120, "processReplacing at 120");
// 136 + 56 bytes of future reaches the 192 asserted above.
static_assert(offsetof(AEffect, future) == 136, "future at 136");
#else
// On 32 bits every field is 4 bytes, so there is no padding: object lands at 16 × 4 = 64, and
// future at 88 ends at 88 + 56 = 144.
static_assert(sizeof(AEffect) == 144, "AEffect is 144 bytes in a 32-bit build");
static_assert(offsetof(AEffect, object) == 64, "object at 64");
static_assert(offsetof(AEffect, uniqueID) == 72, "uniqueID at 72");
static_assert(offsetof(AEffect, processReplacing) == 80, "processReplacing at 80");
static_assert(offsetof(AEffect, future) == 88, "future at 88");
#endif

// Bit values for AEffect::flags, combined with |; only the bits listed here are named.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Numbered in order from effOpen = 0. The host passes one of these as the dispatcher's opcode, so
// no entry may be inserted, removed or reordered.
enum AEffectOpcodes : VstInt32 {
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    effProcessEvents,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels,
};
// An entry added or dropped anywhere above moves the last value off 79 and fails the build.
static_assert(effGetNumMidiOutputChannels == 79, "the opcode table ends at 79");

enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected,
    // The explicit 6 skips 5, and counting resumes from it, so audioMasterGetTime is 7.
    audioMasterWantMidi = 6,
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,
    audioMasterTempoAt,
    audioMasterGetNumAutomatableParameters,
    audioMasterGetParameterQuantization,
    audioMasterIOChanged,
    audioMasterNeedIdle,
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,
    audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate,
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,
    audioMasterGetOutputSpeakerArrangement,
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,
    audioMasterCloseWindow,
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    audioMasterBeginEdit,
    audioMasterEndEdit,
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,
    audioMasterGetChunkFile,
    audioMasterGetInputSpeakerArrangement,
};
// Pins the host table's end the same way, counting from the 6 above.
static_assert(audioMasterGetInputSpeakerArrangement == 49, "the host table ends at 49");

// String limits of the interface, in bytes including the terminator.
enum {
    // A name copied into a host buffer must fit with its terminator: a program name holds at most
    // 23 characters, and a parameter label or display at most 7.
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
};

// Editor bounds in pixels as 16-bit values, so no coordinate exceeds 32767; the width is right −
// left.
struct ERect {
    int16_t top, left, bottom, right;
};

enum { kVstMidiType = 1 };

// The header every event shares: type says which concrete record follows and byteSize gives its
// length, so a reader checks type before casting.
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// Shares VstEvent's first four fields, so a VstEvent* whose type is kVstMidiType can be read
// through this record.
struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
// Six 4-byte fields come first, so the status and data bytes start at 24 on both word sizes.
static_assert(offsetof(VstMidiEvent, midiData) == 24, "MIDI bytes start at byte 24");

// A host passes more pointers than the two declared: numEvents entries follow reserved, so readers
// index events[i] for i < numEvents.
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2]; // numEvents pointers
};

// effGetParameterProperties' answer: how a host may name and step a parameter.
struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    // The full name, null-terminated within 64 bytes; shortLabel below fits 7 characters and a
    // terminator.
    char label[64]; // the full name
    VstInt32 flags;
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[8];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[24];
    char future[16];
};
// No field changes size with the word size: 12 + 64 + 20 + 8 + 8 + 24 + 16 = 152.
static_assert(sizeof(VstParameterProperties) == 152, "the same 152 bytes on 32 and 64 bits");

// Handed to beginLoadBank and beginLoadProgram so the plug-in can see which plug-in and version
// wrote the data before it loads.
struct VstPatchChunkInfo {
    VstInt32 version;
    VstInt32 pluginUniqueID;
    VstInt32 pluginVersion;
    VstInt32 numElements;
    char future[48];
};

// The effGetPlugCategory answer, numbered in order from 0, so kPlugCategRoomFx is 6.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
};
