/*
 * Runs the reverb engine behind the host's audio calls. initialize creates a CKestrel and the
 * store of values the controller took that the host has not yet delivered. Until then, and after
 * terminate, the engine calls answer kNotInitialized. process gathers the host's parameter points,
 * applies them at their sample offsets by splitting the block, and runs the engine through the
 * bypass on one stereo bus in 32- or 64-bit samples. State is the property values with the bypass
 * and program switches appended; getState prefers the controller's pending values over the
 * engine's, so a save made before any process call still holds them.
 */
#include "vst3/Vst3Processor.h"
#include "plugin/FormatIds.h"
#include "plugin/PropertyState.h"
#include "vst3/Vst3Stream.h"
#include "vst3/Vst3Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace KestrelVst3 {

namespace {

// Points one process call can hold; more are kept only as each parameter's last.
constexpr size_t MostPoints = 4096;

// Exact comparison: -0.0 counts as silent and NaN does not; n of zero or less is silent.
bool Silent(const float* x, int n) {
    for (int i = 0; i < n; i++)
        if (x[i] != 0.0f) return false;
    return true;
}

bool Silent(const double* x, int n) {
    for (int i = 0; i < n; i++)
        if (x[i] != 0.0) return false;
    return true;
}

} // namespace

// FUnknown and IPluginBase are cast through IComponent, so each ask for a base interface gets the
// same pointer.
tresult PLUGIN_API CProcessor::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (Is(iid, FUnknown_iid, static_cast<IComponent*>(this), obj) ||
        Is(iid, IPluginBase_iid, static_cast<IComponent*>(this), obj) ||
        Is(iid, IComponent_iid, static_cast<IComponent*>(this), obj) ||
        Is(iid, IAudioProcessor_iid, static_cast<IAudioProcessor*>(this), obj) ||
        Is(iid, IProcessContextRequirements_iid, static_cast<IProcessContextRequirements*>(this),
           obj) ||
        Is(iid, IConnectionPoint_iid, static_cast<IConnectionPoint*>(this), obj))
        return Found(obj);
    return NotFound(obj);
}

tresult PLUGIN_API CProcessor::initialize(FUnknown* context) {
    try {
        // A second initialize is refused and leaves the running engine as it is.
        if (Machine) return kResultFalse;
        Link.Begin(context);
        Machine = std::make_unique<CKestrel>(&Host, nullptr);
        // The token passed by address here is the one connect sends, so the controller reaches
        // this same store.
        Unheard = CUnheard::Make(&UnheardToken);
        // Sized to the default block until setupProcessing gives the host's maximum.
        Machine->ResizeAudioPorts(Host.Block);
        // Reserving up front keeps Add from allocating inside process for up to MostPoints points.
        Points.Reserve(static_cast<int>(MostPoints));
        return kResultOk;
    } catch (...) {
        // Dropping the half-built engine lets a later initialize try again, as the check above
        // needs Machine empty.
        Machine.reset();
        return kOutOfMemory;
    }
}

tresult PLUGIN_API CProcessor::terminate() {
    Link.Forget();
    Machine.reset();
    Unheard.reset();
    return kResultOk;
}

tresult PLUGIN_API CProcessor::getControllerClassId(TUID classId) {
    if (!classId) return kInvalidArgument;
    std::memcpy(classId, KestrelVst3Controller.Bytes, 16);
    return kResultTrue;
}

int32 PLUGIN_API CProcessor::getBusCount(MediaType type, BusDirection dir) {
    // One audio bus in each direction and no event buses.
    return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
}

tresult PLUGIN_API CProcessor::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                          BusInfo& bus) {
    if (type != kAudio || (dir != kInput && dir != kOutput) || index != 0) return kInvalidArgument;
    bus.mediaType = kAudio;
    bus.direction = dir;
    bus.channelCount = 2;
    ToUtf16(bus.name, dir == kInput ? "Line In" : "Line Out");
    bus.busType = kMain;
    bus.flags = kDefaultActive;
    return kResultOk;
}

// Only bus 0 is accepted, and the active flag is ignored: activation changes nothing here.
tresult PLUGIN_API CProcessor::activateBus(MediaType type, BusDirection dir, int32 index, TBool) {
    return type == kAudio && (dir == kInput || dir == kOutput) && index == 0 ? kResultOk
                                                                             : kInvalidArgument;
}

tresult PLUGIN_API CProcessor::setActive(TBool state) {
    if (!Machine) return kNotInitialized;
    // The comma runs both steps under the if; deactivation leaves the engine as it is.
    if (state) Machine->Clear(), Bypass.Start(Host.Rate); // re-activation starts from silence
    return kResultOk;
}

tresult PLUGIN_API CProcessor::setState(IBStream* state) {
    try {
        std::vector<unsigned char> bytes;
        if (!Machine) return kNotInitialized;
        if (!ReadAll(state, bytes)) return kResultFalse;
        // A block the engine rejects returns kResultFalse before the switches, the program or the
        // pending values are touched.
        if (!KestrelReadState(Machine.get(), bytes.data(), bytes.size())) return kResultFalse;
        const SKestrelSwitches switches = KestrelReadSwitches(bytes.data(), bytes.size());
        Bypass.Want(switches.Bypassed);
        // Only the upper end is clamped, e.g. a stored program past the list becomes the last one,
        // KestrelProgramCount - 1.
        Program.store(std::min(switches.Program, KestrelProgramCount - 1),
                      std::memory_order_relaxed);
        // The loaded state now stands for the controller's pending values, so they are marked
        // heard and getState stops preferring them.
        Unheard->Heard();
        return kResultOk;
    } catch (...) {
        return kInternalError;
    }
}

tresult PLUGIN_API CProcessor::getState(IBStream* state) {
    try {
        if (!Machine) return kNotInitialized;
        return WriteAll(state, StateBytes()) ? kResultOk : kResultFalse;
    } catch (...) {
        return kInternalError;
    }
}

// Each property comes from the pending store when it holds one, else from the engine. For example,
// a controller edit of value 3 to 0.7 that the host never passed on is saved as 0.7. The bypass is
// on from 0.5 up, so a pending 0.4 saves as not bypassed.
std::vector<unsigned char> CProcessor::StateBytes() const {
    double values[KestrelPropertyCount];
    for (int i = 0; i < KestrelPropertyCount; i++)
        if (!Unheard->Get(i, &values[i])) values[i] = Machine->GetProperty(i);
    double bypass = Bypass.Wanted() ? 1 : 0, program = 0;
    Unheard->Get(KestrelBypassIndex, &bypass);
    std::vector<unsigned char> bytes = KestrelWriteValues(values, KestrelPropertyCount);
    KestrelAppendSwitches(bytes, {bypass >= 0.5, Unheard->Get(KestrelProgramIndex, &program)
                                                     ? KestrelProgramOf(program)
                                                     : Program.load(std::memory_order_relaxed)});
    return bytes;
}

tresult PLUGIN_API CProcessor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) {
    // One stereo bus each way, whatever is asked: another arrangement is declined and
    // the buses stay stereo.
    const bool stereo = numIns == 1 && numOuts == 1 && inputs && outputs &&
                        inputs[0] == SpeakerArr::kStereo && outputs[0] == SpeakerArr::kStereo;
    return stereo ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API CProcessor::getBusArrangement(BusDirection dir, int32 index,
                                                 SpeakerArrangement& arr) {
    if ((dir != kInput && dir != kOutput) || index != 0) return kInvalidArgument;
    arr = SpeakerArr::kStereo;
    return kResultOk;
}

tresult PLUGIN_API CProcessor::canProcessSampleSize(int32 size) {
    return size == kSample32 || size == kSample64 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API CProcessor::setupProcessing(ProcessSetup& setup) {
    try {
        if (!Machine) return kNotInitialized;
        const double rate = setup.sampleRate;
        Host.Rate = KestrelHostRate(rate);
        // A maxSamplesPerBlock of zero or less becomes 1, so the ports are never sized to nothing.
        Host.Block = std::max(1, setup.maxSamplesPerBlock);
        Machine->SetSampleRate(Host.Rate);
        Machine->SetBlockSamples(Host.Block);
        Machine->ResizeAudioPorts(Host.Block);
        // The controller's texts and editor use this rate, so it is told as soon as setup has it.
        RateSet = true;
        TellRate();
        return kResultOk;
    } catch (...) {
        return kOutOfMemory;
    }
}

tresult PLUGIN_API CProcessor::connect(IConnectionPoint* other) {
    const tresult result = Link.Connect(other);
    // When the connection fails, the result is passed back and nothing is sent.
    if (result != kResultTrue) return result;
    TellRate(); // connected after the setup
    Link.Send(UnheardMessage, UnheardAttribute, UnheardToken);
    return result;
}

uint32 PLUGIN_API CProcessor::getTailSamples() {
    if (!Machine) return kNoTail;
    const double samples = Bypass.Tail(Machine->TailSamples());
    // Only a count that fits a uint32 (4e9 is under 2^32) is reported as is; a NaN tail fails both
    // tests.
    return samples > 0 && samples < 4e9 ? static_cast<uint32>(samples) : kInfiniteTail;
}

void CProcessor::GatherPoints(IParameterChanges* changes, int frames) {
    // Points are rebuilt on every call; null changes leave the list empty.
    Points.Clear();
    const int32 queues = changes ? changes->getParameterCount() : 0;
    for (int32 q = 0; q < queues; q++) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue) continue;
        const ParamID id = queue->getParameterId();
        // Ids past the program's are skipped.
        if (id >= static_cast<ParamID>(KestrelPointKinds)) continue;
        const int32 count = queue->getPointCount();
        for (int32 p = 0; p < count; p++) {
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(p, offset, value) != kResultOk) continue;
            // Offsets are clamped into the block, e.g. with 256 frames, 300 becomes 255 and -5
            // becomes 0; with no frames every point is at 0.
            Points.Add(std::min(std::max(offset, 0), std::max(frames - 1, 0)), static_cast<int>(id),
                       value);
        }
    }
    Points.Finish();
}

tresult PLUGIN_API CProcessor::process(ProcessData& data) {
    try {
        if (!Machine) return kNotInitialized;
        // A negative numSamples counts as no frames, which makes the call a flush below.
        const int frames = std::max(0, data.numSamples);
        Unheard->Heard(); // the host has queued what the controller took before this call
        GatherPoints(data.inputParameterChanges, frames);
        auto apply = [this](int index, double value) {
            if (index != KestrelProgramIndex)
                return KestrelApplyPoint(*Machine, Bypass, index, value);
            // Only a change of program is one: hosts send the value in force again.
            const int program = KestrelProgramOf(value);
            // The program is worked out first, but a NaN or infinite value is dropped before it is
            // used.
            if (!std::isfinite(value) || program == Program.load(std::memory_order_relaxed)) return;
            Program.store(program, std::memory_order_relaxed);
            KestrelApplyProgram(*Machine, program);
        };
        const bool audio =
            frames > 0 && data.numInputs > 0 && data.numOutputs > 0 && data.inputs && data.outputs;
        if (!audio) { // a flush: the changes alone
            // Every point is applied at offset 0, and the span callback runs no audio.
            KestrelSplitBlock(Points.Data(), Points.Size(), 0, apply, [](int, int) {});
            return kResultOk;
        }
        AudioBusBuffers& in = data.inputs[0];
        AudioBusBuffers& out = data.outputs[0];
        // Any size other than kSample64 is treated as 32-bit.
        const bool doubles = data.symbolicSampleSize == kSample64;
        // Channels the host says are silent are not read.
        const SKestrelHeard<Sample64> in64(in.channelBuffers64, in.numChannels, in.silenceFlags);
        // Both views are built, but only the one matching the sample size is read.
        const SKestrelHeard<Sample32> in32(in.channelBuffers32, in.numChannels, in.silenceFlags);
        // Taken before the run, so SleptThrough can compare the engine's state across the whole
        // block.
        const CKestrelSleepWatch sleep(*Machine);
        // The engine runs on each span between points, from start for n samples, after the points
        // at that offset are applied.
        KestrelSplitBlock(Points.Data(), Points.Size(), frames, apply, [&](int start, int n) {
            if (doubles)
                Bypass.Run(*Machine, in64.Channels, 2, out.channelBuffers64, out.numChannels, start,
                           n);
            else
                Bypass.Run(*Machine, in32.Channels, 2, out.channelBuffers32, out.numChannels, start,
                           n);
        });
        // Cleared first, so only channels found silent in this block are marked.
        out.silenceFlags = 0;
        if (sleep.SleptThrough(*Machine, Bypass)) { // every sample written is a zero
            // The flags are 64 bits, so at most 64 channels are marked, e.g. two channels give
            // 0b11.
            for (int c = 0; c < out.numChannels && c < 64; c++)
                out.silenceFlags |= uint64(1) << c;
            return kResultOk;
        }
        for (int c = 0; c < out.numChannels && c < 64; c++) {
            // A channel with a null buffer is never marked silent.
            const bool zeros = doubles ? out.channelBuffers64 && out.channelBuffers64[c] &&
                                             Silent(out.channelBuffers64[c], frames)
                                       : out.channelBuffers32 && out.channelBuffers32[c] &&
                                             Silent(out.channelBuffers32[c], frames);
            if (zeros) out.silenceFlags |= uint64(1) << c;
        }
        return kResultOk;
    } catch (...) {
        return kInternalError;
    }
}

} // namespace KestrelVst3
