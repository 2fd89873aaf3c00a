#include "vst2/OrbisAdapter.h"
#include "plugin/FormatIds.h"
#include "plugin/HostRules.h"
#if !defined(_WIN32)
#include "platform/NativeParent.h"
#include "platform/Presenter.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Copies a machine text (64-byte buffer) to the host, cut to its interface limit.
void ToHost(char* text, const char* source, size_t limit) {
    if (!text) return;
    size_t n = 0;
    while (source[n] && n < limit) {
        text[n] = source[n];
        n++;
    }
    text[n] = 0;
}

constexpr size_t ParameterChars = kVstMaxParamStrLen - 1; // 7
constexpr size_t ProgramChars = kVstMaxProgNameLen - 1;   // 23
constexpr size_t ProductChars = kVstMaxProductStrLen - 1; // 63

} // namespace

COrbisAdapter::COrbisAdapter(CMachine* machine, audioMasterCallback audioMaster, VstInt32 uniqueID)
    : AudioEffectX(audioMaster, machine->ProgramCount, machine->PropertyCount), AEffEditor(nullptr),
      Machine(machine), Reverb(dynamic_cast<CKestrel*>(machine)), InputPort(nullptr),
      OutputPort(nullptr), EditorWindow(nullptr), LastBlockFrames(0), EditorRect{0, 0, 0, 0},
      NativeParent(nullptr), Scale(0) {
    Machine->HostCookie = getAeffect();
    for (int i = 0; i < Machine->PortCount; i++) {
        CPort* port = Machine->Ports[i];
        if (!InputPort && port->Kind == PortStereoAudioIn) InputPort = port;
        if (!OutputPort && port->Kind == PortStereoAudioOut) OutputPort = port;
    }
    setNumInputs(InputPort ? 2 : 0);
    setNumOutputs(2);
    setUniqueID(uniqueID);
    cEffect.version = KESTREL_VST2_VERSION; // the project's, as every format's
    canProcessReplacing(true);
    cEffect.flags |= effFlagsHasEditor | effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    if (Machine->IsSynth()) cEffect.flags |= effFlagsIsSynth;
    setEditor(this);
}

COrbisAdapter::~COrbisAdapter() {
    editor = nullptr; // this object is its own editor: the base must not delete it
    Machine->Delete();
}

void COrbisAdapter::close() {
    if (!EditorWindow && !NativeParent) return;
    Machine->OnHideGUI();
    EditorWindow = nullptr;
#if !defined(_WIN32)
    if (NativeParent) KestrelDetachNativeParent(NativeParent);
#endif
    NativeParent = nullptr;
}

void COrbisAdapter::setSampleRate(float rate) {
    AudioEffect::setSampleRate(rate);
    Machine->SetSampleRate(KestrelHostRate(rate));
}

void COrbisAdapter::setBlockSize(VstInt32 frames) {
    AudioEffect::setBlockSize(frames);
    Machine->SetBlockSamples(frames);
    // No size (0, or a negative one from a broken host) keeps the buffers there are:
    // blocks then run in pieces of what they hold.
    if (frames > 0) Machine->ResizeAudioPorts(frames);
    LastBlockFrames = frames;
}

void COrbisAdapter::resume() {
    AudioEffectX::resume();
    Machine->Clear();
}

template <typename Sample>
void COrbisAdapter::Process(Sample** inputs, Sample** outputs, VstInt32 frames) {
    if (frames < 0) frames = 0;
    // A host that brings more frames than it announced has them run in pieces the
    // buffers hold (KestrelRunPiece): nothing is allocated here.
    if (frames == 0) { // no audio: the changes alone, as the formats' flushes
        if (LastBlockFrames != 0) Machine->SetBlockSamples(LastBlockFrames = 0);
        Machine->Work();
        return;
    }
    if (Reverb && KestrelSleepThrough(*Reverb, inputs, 2, outputs, 2, 0, frames)) return;
    KestrelRunPiece(*Machine, InputPort ? InputPort->AudioBuffer : nullptr,
                    OutputPort ? OutputPort->AudioBuffer : nullptr, inputs, 2, outputs, 2, 0,
                    frames, &LastBlockFrames);
}

void COrbisAdapter::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
    Process(inputs, outputs, frames);
}

void COrbisAdapter::processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) {
    Process(inputs, outputs, frames);
}

void COrbisAdapter::setParameter(VstInt32 index, float value) {
    if (KestrelIsChange(Machine->GetProperty(index), value))
        Machine->SetProperty(index, static_cast<double>(value));
}

float COrbisAdapter::getParameter(VstInt32 index) {
    return static_cast<float>(Machine->GetProperty(index));
}

void COrbisAdapter::setParameterAutomated(VstInt32 index, float value) {
    Machine->SetPropertyAutomated(index, static_cast<double>(value));
}

VstInt32 COrbisAdapter::getProgram() {
    return Machine->GetProgram();
}

void COrbisAdapter::setProgram(VstInt32 program) {
    if (program >= 0 && program < numPrograms) Machine->SetProgram(program);
}

void COrbisAdapter::setProgramName(char* name) {
    // The host's buffer holds 24 bytes; read no further than that.
    char bounded[kVstMaxProgNameLen];
    ToHost(bounded, name, ProgramChars);
    Machine->SetProgramName(bounded);
}

void COrbisAdapter::getProgramName(char* name) {
    char scratch[MachineTextSize] = "";
    Machine->GetProgramName(scratch);
    ToHost(name, scratch, ProgramChars);
}

void COrbisAdapter::getParameterLabel(VstInt32, char* label) {
    label[0] = 0;
}

void COrbisAdapter::getParameterDisplay(VstInt32 index, char* text) {
    char scratch[MachineTextSize] = "";
    Machine->GetPropertyValueDisplay(index, Machine->GetProperty(index), scratch);
    ToHost(text, scratch, ParameterChars);
}

void COrbisAdapter::getParameterName(VstInt32 index, char* text) {
    char scratch[MachineTextSize] = "";
    Machine->GetPropertyShortName(index, scratch);
    ToHost(text, scratch, ParameterChars);
}

bool COrbisAdapter::canParameterBeAutomated(VstInt32 index) {
    return index >= 0 && index < Machine->PropertyCount;
}

VstInt32 COrbisAdapter::getGetTailSize() {
    // 0 would mean "unknown" to a host and 1 "no tail".
    if (!Reverb) return 0;
    const double samples = Reverb->TailSamples();
    return samples >= 2 ? static_cast<VstInt32>(std::min(samples, 2147483647.0)) : 1;
}

bool COrbisAdapter::getParameterProperties(VstInt32 index, VstParameterProperties* properties) {
    if (!canParameterBeAutomated(index)) return false;
    std::memset(properties, 0, sizeof *properties);
    char scratch[MachineTextSize] = "";
    Machine->GetPropertyName(index, scratch);
    ToHost(properties->label, scratch, sizeof properties->label - 1);
    Machine->GetPropertyShortName(index, scratch);
    ToHost(properties->shortLabel, scratch, ParameterChars);
    return true;
}

bool COrbisAdapter::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
    char scratch[MachineTextSize] = "";
    Machine->GetProgramNameIndexed(index, scratch);
    ToHost(text, scratch, ProgramChars);
    return true;
}

bool COrbisAdapter::beginSetProgram() {
    Machine->BeforeSetProgram();
    return true;
}

bool COrbisAdapter::endSetProgram() {
    Machine->AfterSetProgram();
    return true;
}

VstInt32 COrbisAdapter::processEvents(VstEvents* events) {
    if (!events || events->numEvents <= 0) return 1;
    CPort* first = Machine->PortCount > 0 ? Machine->Ports[0] : nullptr;
    CControlBuffer* destination = first ? first->ControlBuffer : nullptr;
    if (!destination) return 1;
    for (VstInt32 i = 0; i < events->numEvents; i++) {
        const VstEvent* event = events->events[i];
        if (!event || event->type != kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const int status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
        const int note = static_cast<unsigned char>(midi->midiData[1]);
        const int velocity = static_cast<unsigned char>(midi->midiData[2]);
        SControlMessage message{};
        message.Time = midi->deltaFrames > 0 ? midi->deltaFrames : 0;
        message.Note = note;
        if (status == 0x90 && velocity > 0) {
            message.Type = ControlNoteOn;
            message.Velocity = velocity * static_cast<double>(1.0f / 127.0f);
            if (Machine->Host) Machine->Host->GetNoteFrequency(note, &message.Frequency);
        } else if (status == 0x80 || status == 0x90) {
            message.Type = ControlNoteOff;
        } else {
            continue;
        }
        destination->Write(&message);
    }
    return 1;
}

bool COrbisAdapter::getVendorString(char* text) {
    ToHost(text, "Brightmoor", kVstMaxVendorStrLen - 1);
    return true;
}

bool COrbisAdapter::getEffectName(char* text) {
    ToHost(text, KestrelProductName, kVstMaxEffectNameLen - 1);
    return true;
}

bool COrbisAdapter::getProductString(char* text) {
    const char* name = Machine->GetName();
    if (!name) return false;
    ToHost(text, name, ProductChars);
    return true;
}

bool COrbisAdapter::getRect(ERect** rect) {
    short top = 0, left = 0, right = 0, bottom = 0;
    const bool known = Machine->GetGUIRect(&top, &left, &right, &bottom);
    if (!Scale) Scale = KestrelEditorScale(nullptr);
    EditorRect = {static_cast<VstInt16>(KestrelScaledLength(top, Scale)),
                  static_cast<VstInt16>(KestrelScaledLength(left, Scale)),
                  static_cast<VstInt16>(KestrelScaledLength(bottom, Scale)),
                  static_cast<VstInt16>(KestrelScaledLength(right, Scale))};
    *rect = &EditorRect;
    return known;
}

void COrbisAdapter::ApplyScale(double scale) {
    Scale = scale;
    short top = 0, left = 0, right = 0, bottom = 0;
    Machine->GetGUIRect(&top, &left, &right, &bottom);
    const int width = KestrelScaledLength(right - left, Scale);
    const int height = KestrelScaledLength(bottom - top, Scale);
#if !defined(_WIN32)
    if (NativeParent) KestrelResizeNativeParent(NativeParent, width, height);
#endif
    Machine->SetGUIScale(Scale);
    sizeWindow(width, height);
}

VstIntPtr COrbisAdapter::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // A host that offers to replace this plug-in by its VST 3 version asks for its class.
    if ((index == CCONST('s', 't', 'C', 'A') || index == CCONST('s', 't', 'C', 'a')) &&
        value == CCONST('F', 'U', 'I', 'D')) {
        if (!ptr) return 0;
        std::memcpy(ptr, KestrelVst3Processor.Bytes, sizeof KestrelVst3Processor.Bytes);
        return 1;
    }
    if (index != CCONST('P', 'r', 'e', 'S') || value != CCONST('A', 'e', 'C', 's')) return 0;
    double scale = 0;
    if (!ScaleWatch.FromHost(opt, &scale)) return 0;
    ApplyScale(scale);
    return 1;
}

bool COrbisAdapter::open(void* parent) {
    // The size the host was told (0: none yet). On Windows it came from the screen's
    // DPI, and the host's window may sit on a monitor of another.
    const double told = Scale;
#if defined(_WIN32)
    if (!ScaleWatch.HostGiven()) Scale = KestrelEditorScale(parent);
    EditorWindow = Machine->CreateGUI(static_cast<HWND>(parent));
#else
    // A Linux host hands us its X11 window id: our editor lives in a window of our
    // own inside it (headless when there is no display).
    if (NativeParent) close();
    short top = 0, left = 0, right = 0, bottom = 0;
    Machine->GetGUIRect(&top, &left, &right, &bottom);
    if (!ScaleWatch.HostGiven()) Scale = KestrelEditorScale(parent);
    NativeParent = KestrelAttachNativeParent(reinterpret_cast<uintptr_t>(parent),
                                             KestrelScaledLength(right - left, Scale),
                                             KestrelScaledLength(bottom - top, Scale));
    EditorWindow = Machine->CreateGUI(NativeParent);
#endif
    if (told && told != Scale)
        ApplyScale(Scale); // and the host is asked for the size it was not told
    else
        Machine->SetGUIScale(Scale);
    return false;
}

void COrbisAdapter::idle() {
    Machine->OnIdle();
    double scale = Scale;
#if defined(_WIN32)
    if (ScaleWatch.Changed(EditorWindow, Scale, &scale)) ApplyScale(scale);
#else
    if (ScaleWatch.Changed(NativeParent, Scale, &scale)) ApplyScale(scale);
    // Linux hosts give plug-ins no message loop: their idle call is where our windows'
    // messages, timers and display events are handled (Windows hosts pump for us).
    if (NativeParent) KestrelPumpEvents(NativeParent); // this editor's session alone
#endif
}
