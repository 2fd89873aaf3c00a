// Every format through its own entry points, in a host of ours, cell by cell against the
// VST 2 build: rates, block sizes, parameter points, state, and what hosts do off the
// happy path. A format is one driver below; a case is one row of the table. Every row
// runs for every format that has what the row needs, so a new format or a new case is
// one entry, not a new test.
#include "clap/ClapHost.h"
#include "plugin/FactoryPresets.h"
#include "plugin/FormatIds.h"
#include "support/PluginHost.h"
#include "support/Vst2Pieces.h"
#include "vst3/Vst3Host.h"

#include <gtest/gtest.h>

#include <lv2/core/lv2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
constexpr int Count = 14;
// The property block's magic words, as stored files have them.
constexpr uint32_t Doubles = 0x50483634, Floats = 0x54735068;

struct SPoint {
    int Offset, Index;
    double Value;
};

enum class EPoints { None, Dense, OneOffset, Apart32, Repeats, Overflow, OutOfOrder };
enum class EState {
    Whole,
    Pieces1,
    Pieces7,
    Pieces4096,
    LastReadFalse,
    ShortOfValues,
    Floats,
    Garbage
};
enum class EHost {
    RateChange,
    Reset,
    Reactivate,
    Buses,
    OutOfRange,
    NoRunLoop,
    Scale,
    Tail,
    Bypass,
    Presets,
    Names,      // the short names hosts read are distinct and within their field
    SavedUnrun, // values and a program set, then saved and restored with no block between
    Silence,    // sound, a silence long enough for the gate, and sound again
};
// The host's bypass switch travels as a point of the index after the fourteen (LV2's
// driver turns it into its lv2:enabled port, of the opposite sense).
constexpr int BypassIndex = 14;

// VST 3's program list: parameter 15, "Default" and then the factory presets.
constexpr int ProgramIndex = 15, ProgramCount = KestrelPresetCount + 1;

// Scale calls no host should be trusted with: each is refused, and the editor keeps its size.
constexpr float HostileFactors[] = {0.0f, -1.0f, NAN, INFINITY, 100.0f, 0.25f};

struct SListed {
    std::string Name, Bank;
};

struct SCase {
    std::string Name;
    int Rate = 44100, Block = 512;
    EPoints Points = EPoints::Dense;
    std::optional<EState> State;
    std::optional<EHost> Host;
    double Scale = 1;
};

// A format as its host drives it. Process runs one host block in place; points are in the
// host's order, and a format that cannot take them inside a block is split at them by its
// driver, as its hosts do.
class CFormat {
public:
    virtual ~CFormat() = default;
    virtual void Start(int rate, int block) = 0; // made or set up, active, processing
    virtual void Stop() = 0;                     // inactive, ready for Start again
    virtual void Process(float* l, float* r, int n, const std::vector<SPoint>& points) = 0;
    virtual double Value(int index) = 0;
    // What the host's controls show: a controller of its own may hold another value.
    virtual double Shown(int index) { return Value(index); }
    virtual void Reset() = 0; // what the format's hosts do when they relocate the transport
    virtual bool Merges() const { return false; } // runs of points within 32 frames merge
    virtual bool Has(EHost) const { return false; }
    virtual bool HasState() const { return false; }
    virtual bool Load(const Bytes&, EState) { return false; }
    virtual void Check(EHost, double) {}
    virtual Bytes Save() { return {}; }
    // The factory presets as the format lists them to its hosts.
    virtual std::vector<SListed> PresetList() { return {}; }
    // Chooses factory preset n (-1: a name the table lacks) as the format's hosts do; says
    // whether the format took it, adds the points that carry it to the next block, and
    // sets *at to the frame where its values apply.
    virtual bool ChoosePreset(int, std::vector<SPoint>&, int, int*) { return false; }
    virtual std::optional<uint32_t> Tail() { return std::nullopt; }
    // The format's display text of a value (none: the format has no texts).
    virtual std::optional<std::string> Text(int, double) { return std::nullopt; }
    // The names of at most 7 characters the format hands hosts that read no longer ones.
    virtual std::vector<std::string> ShortNames() { return {}; }
    // Process as hosts with separate input buffers do: the plug-in reads a copy of the
    // input and writes the caller's buffers.
    bool Apart = false;

protected:
    // The input channels handed to the plug-in: the caller's, or copies of them.
    float* Input(int c, float* caller, int n) {
        if (!Apart) return caller;
        Copies[c].assign(caller, caller + n);
        return Copies[c].data();
    }

private:
    std::vector<float> Copies[2];
};

// How a host without sample-accurate points runs a block: split at every point's offset,
// each point set where it falls (held to the block's last frame).
void SplitAtPoints(std::vector<SPoint> points, int n, const std::function<void(int, int)>& run,
                   const std::function<void(const SPoint&)>& set) {
    std::stable_sort(points.begin(), points.end(),
                     [](const SPoint& a, const SPoint& b) { return a.Offset < b.Offset; });
    int start = 0;
    for (size_t k = 0; k <= points.size(); k++) {
        const int at = k < points.size() ? std::clamp(points[k].Offset, 0, std::max(n - 1, 0)) : n;
        if (at > start) run(start, at - start), start = at;
        if (k < points.size()) set(points[k]);
    }
}

// The VST 2 build: what every cell must equal. setParameter for every value, as hosts send
// all of a preset's: one a float holds the same is no change there either.
class CVst2 : public CFormat {
public:
    void Start(int rate, int block) override {
        Host.SampleRate = rate;
        Host.BlockSize = block;
        if (!Effect) return void(Effect = Host.Open());
        Host.Dispatch(Effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
        Host.Dispatch(Effect, effSetBlockSize, 0, block);
        Host.Dispatch(Effect, effMainsChanged, 0, 1);
    }
    void Stop() override { Host.Dispatch(Effect, effMainsChanged, 0, 0); }
    ~CVst2() override {
        if (Effect) Host.Close(Effect);
    }
    void Set(int index, double value) {
        Effect->setParameter(Effect, index, static_cast<float>(value));
    }
    void Run(float* l, float* r, int n) {
        float* io[2] = {l, r};
        Effect->processReplacing(Effect, io, io, n);
    }
    void Process(float* l, float* r, int n, const std::vector<SPoint>& points) override;
    double Value(int index) override { return Effect->getParameter(Effect, index); }
    void Reset() override { Stop(), Host.Dispatch(Effect, effMainsChanged, 0, 1); }
    bool Has(EHost h) const override {
        return h == EHost::RateChange || h == EHost::Reset || h == EHost::Reactivate ||
               h == EHost::OutOfRange || h == EHost::Scale || h == EHost::Names ||
               h == EHost::Silence;
    }
    std::vector<std::string> ShortNames() override {
        std::vector<std::string> names;
        for (int i = 0; i < Count; i++) {
            char name[64] = "";
            Host.Dispatch(Effect, effGetParamName, i, 0, name);
            names.push_back(name);
        }
        return names;
    }
    void Check(EHost h, double scale) override {
        if (h == EHost::OutOfRange) {
            Effect->setParameter(Effect, Count, 0.5f);
            EXPECT_EQ(Effect->getParameter(Effect, Count), 0.0f);
            char name[64] = "";
            Host.Dispatch(Effect, effGetParamName, Count, 0, name);
            EXPECT_LT(std::strlen(name), 8u) << "within the field";
        } else if (h == EHost::Scale) {
            EXPECT_EQ(Host.Dispatch(Effect, effVendorSpecific, CCONST('P', 'r', 'e', 'S'),
                                    CCONST('A', 'e', 'C', 's'), nullptr, static_cast<float>(scale)),
                      1);
            ERect* rect = nullptr;
            Host.Dispatch(Effect, effEditGetRect, 0, 0, &rect);
            ASSERT_NE(rect, nullptr);
            EXPECT_EQ(rect->right - rect->left, ExpectedWidth(scale));
            EXPECT_EQ(rect->bottom - rect->top, ExpectedHeight(scale));
            for (float bad : HostileFactors) {
                EXPECT_EQ(Host.Dispatch(Effect, effVendorSpecific, CCONST('P', 'r', 'e', 'S'),
                                        CCONST('A', 'e', 'C', 's'), nullptr, bad),
                          0)
                    << bad;
                Host.Dispatch(Effect, effEditGetRect, 0, 0, &rect);
                EXPECT_EQ(rect->right - rect->left, ExpectedWidth(scale)) << bad;
            }
        }
    }
    std::string Display(int index) {
        char text[64] = "";
        Host.Dispatch(Effect, effGetParamDisplay, index, 0, text);
        return text;
    }
    // Halves up: 430 at 1.25 is 538.
    static int ExpectedWidth(double scale) {
        return static_cast<int>(std::floor(430 * scale + 0.5));
    }
    static int ExpectedHeight(double scale) {
        return static_cast<int>(std::floor(200 * scale + 0.5));
    }
    CPluginHost Host;
    AEffect* Effect = nullptr;
};

// The pieces a block's points make. Merging: a run takes every point before its first
// + 32 frames and applies them all at the first. Otherwise every offset is a boundary.
// Offsets are held within the block.
void RunPieces(CVst2& vst2, float* l, float* r, int n, std::vector<SPoint> points, bool merges) {
    for (SPoint& p : points)
        p.Offset = std::clamp(p.Offset, 0, std::max(n - 1, 0));
    std::stable_sort(points.begin(), points.end(),
                     [](const SPoint& a, const SPoint& b) { return a.Offset < b.Offset; });
    size_t next = 0;
    for (int start = 0; start < n;) {
        if (next < points.size() && points[next].Offset == start)
            for (const int end = start + (merges ? 32 : 1);
                 next < points.size() && points[next].Offset < end; next++)
                vst2.Set(points[next].Index, points[next].Value);
        const int stop = next < points.size() ? points[next].Offset : n;
        vst2.Run(l + start, r + start, stop - start);
        start = stop;
    }
    for (; next < points.size(); next++)
        vst2.Set(points[next].Index, points[next].Value);
}

void CVst2::Process(float* l, float* r, int n, const std::vector<SPoint>& points) {
    // The format under test runs in doubles; the reference (RunPieces, processReplacing)
    // in floats.
    std::vector<double> dl(l, l + n), dr(r, r + n);
    SplitAtPoints(
        points, n,
        [&](int start, int frames) {
            double* piece[2] = {dl.data() + start, dr.data() + start};
            Effect->processDoubleReplacing(Effect, piece, piece, frames);
        },
        [this](const SPoint& p) { Set(p.Index, p.Value); });
    // To floats as the plug-in's float outputs are: a subnormal is a zero of its sign.
    auto narrow = [](double x) {
        const float f = static_cast<float>(x);
        return std::fpclassify(f) == FP_SUBNORMAL ? std::copysign(0.0f, f) : f;
    };
    std::transform(dl.begin(), dl.end(), l, narrow);
    std::transform(dr.begin(), dr.end(), r, narrow);
}

using namespace Vst3Test;

SModule& Vst3Module() {
    static SModule module;
    return module;
}

// A stream that answers its short last read with kResultFalse, as some hosts do.
struct SFalseAtEnd : SStream {
    using SStream::SStream;
    tresult PLUGIN_API read(void* buffer, int32 n, int32* got) override {
        int32 k = 0;
        SStream::read(buffer, n, &k);
        if (got) *got = k;
        return k < n ? kResultFalse : kResultOk;
    }
};

class CVst3 : public CFormat {
public:
    CVst3() {
        Component = Vst3Module().Create<IComponent>(KestrelVst3Processor, IComponent_iid);
        Controller =
            Vst3Module().Create<IEditController>(KestrelVst3Controller, IEditController_iid);
        if (!Component || !Controller) throw std::runtime_error("no classes");
        Component->initialize(&Application);
        Controller->initialize(&Application);
        Component->queryInterface(IAudioProcessor_iid.Bytes, reinterpret_cast<void**>(&Processor));
        // As hosts built on the SDK's helpers do: both halves connected, or no plug-in.
        Points[0] = PointOf(Component), Points[1] = PointOf(Controller);
        if (!Points[0] || !Points[1] || Points[0]->connect(Points[1]) != kResultTrue ||
            Points[1]->connect(Points[0]) != kResultTrue)
            throw std::runtime_error("the halves cannot be connected");
    }
    ~CVst3() override {
        Stop();
        Points[0]->disconnect(Points[1]);
        Points[1]->disconnect(Points[0]);
        Points[0]->release();
        Points[1]->release();
        Component->terminate();
        Controller->terminate();
        Processor->release();
        Component->release();
        Controller->release();
    }
    void Start(int rate, int block) override {
        ProcessSetup setup{kRealtime, kSample32, block, static_cast<double>(rate)};
        ASSERT_EQ(Processor->setupProcessing(setup), kResultOk);
        Component->setActive(1);
        Processor->setProcessing(1);
    }
    void Stop() override {
        Processor->setProcessing(0);
        Component->setActive(0);
    }
    void Process(float* l, float* r, int n, const std::vector<SPoint>& points) override {
        SChanges changes;
        for (const SPoint& p : points)
            changes.Add(static_cast<ParamID>(p.Index), p.Offset, p.Value);
        float* channels[2] = {l, r};
        float* inputs[2] = {Input(0, l, n), Input(1, r, n)};
        SStereoCall call(inputs, channels, n);
        AudioBusBuffers& out = call.Out;
        out.silenceFlags = ~uint64(0); // a host's stale flags: the plug-in must say
        call.Data.inputParameterChanges = &changes;
        ASSERT_EQ(Processor->process(call.Data), kResultOk);
        for (const SPoint& p : points) // the host shows its automation to the controller
            Controller->setParamNormalized(static_cast<ParamID>(p.Index), p.Value);
        for (int c = 0; c < 2; c++) {
            const bool silent =
                std::all_of(channels[c], channels[c] + n, [](float x) { return x == 0; });
            EXPECT_EQ(((out.silenceFlags >> c) & 1) != 0, silent) << "channel " << c;
        }
    }
    double Shown(int index) override {
        return Controller->getParamNormalized(static_cast<ParamID>(index));
    }
    double Value(int index) override {
        SStream state;
        Component->getState(&state);
        if (index != BypassIndex) return Parse(state.Bytes, index);
        // In the trailer after the block: its tag, then the switch.
        for (size_t at = 8 + 8 * Count; at + 8 <= state.Bytes.size(); at += 8)
            if (!std::memcmp(&state.Bytes[at], "KBYP", 4)) return state.Bytes[at + 4];
        return -1;
    }
    Bytes Save() override {
        SStream state;
        Component->getState(&state);
        return state.Bytes;
    }
    std::optional<uint32_t> Tail() override { return Processor->getTailSamples(); }
    std::vector<SListed> PresetList() override;
    bool ChoosePreset(int n, std::vector<SPoint>& points, int offset, int* at) override;
    static double Parse(const Bytes& b, int index) {
        if (b.size() < 8 + 8 * static_cast<size_t>(index + 1)) return -1;
        double v;
        std::memcpy(&v, b.data() + 8 + 8 * index, 8);
        return v;
    }
    void Reset() override { Stop(), Component->setActive(1), Processor->setProcessing(1); }
    bool Merges() const override { return true; }
    bool HasState() const override { return true; }
    bool Load(const Bytes& bytes, EState kind) override {
        std::unique_ptr<SStream> stream(kind == EState::LastReadFalse ? new SFalseAtEnd(bytes)
                                                                      : new SStream(bytes));
        stream->Piece = kind == EState::Pieces1 ? 1 : kind == EState::Pieces7 ? 7 : 4096;
        const bool taken = Component->setState(stream.get()) == kResultOk;
        stream->At = 0;
        // The host hands the controller the same state; it must agree.
        EXPECT_EQ(Controller->setComponentState(stream.get()) == kResultOk, taken);
        for (int i = 0; i <= BypassIndex; i++)
            EXPECT_EQ(Controller->getParamNormalized(static_cast<ParamID>(i)), Value(i))
                << "the controller shows the processor's state, parameter " << i;
        return taken;
    }
    bool Has(EHost) const override { return true; }
    void Check(EHost h, double scale) override;
    std::vector<std::string> ShortNames() override {
        std::vector<std::string> names;
        for (int i = 0; i < Count; i++) {
            ParameterInfo info{};
            Controller->getParameterInfo(i, info);
            names.emplace_back(info.shortTitle,
                               std::find(info.shortTitle, info.shortTitle + 128, 0));
        }
        return names;
    }

    std::optional<std::string> Text(int index, double value) override {
        String128 text{};
        if (Controller->getParamStringByValue(static_cast<ParamID>(index), value, text) !=
            kResultOk)
            return std::nullopt;
        std::string ascii;
        for (const char16* c = text; *c; c++)
            ascii += static_cast<char>(*c);
        return ascii;
    }

    SApplication Application;
    IComponent* Component = nullptr;
    IAudioProcessor* Processor = nullptr;
    IEditController* Controller = nullptr;
    IConnectionPoint* Points[2] = {};
};

// The tail a format reports: some seconds of a reverb, longer as Feedback rises.
bool TailGrowsWithFeedback(CFormat& format, const std::function<uint32_t()>& tail) {
    std::vector<float> l(64), r(64);
    format.Process(l.data(), r.data(), 64, {{0, 11, 0.25}});
    const uint32_t low = tail();
    format.Process(l.data(), r.data(), 64, {{0, 11, 0.75}});
    const uint32_t high = tail();
    EXPECT_GT(low, 4410u) << "at least a tenth of a second at 44.1 kHz";
    EXPECT_GT(high, low);
    return low > 0 && high > low;
}

// The program list of the controller's one unit: "Default", then the factory presets, each
// with its bank.
std::vector<SListed> CVst3::PresetList() {
    IUnitInfo* units = nullptr;
    Controller->queryInterface(IUnitInfo_iid.Bytes, reinterpret_cast<void**>(&units));
    if (!units) return {};
    UnitInfo unit{};
    ProgramListInfo list{};
    std::vector<SListed> listed;
    auto text = [](const char16* t) {
        std::string s;
        for (; *t; t++)
            s += static_cast<char>(*t);
        return s;
    };
    if (units->getUnitCount() == 1 && units->getUnitInfo(0, unit) == kResultOk &&
        units->getProgramListCount() == 1 && units->getProgramListInfo(0, list) == kResultOk &&
        list.id == unit.programListId) {
        ParameterInfo info{};
        Controller->getParameterInfo(static_cast<int32>(list.id), info);
        EXPECT_EQ(info.flags, kCanAutomate | kIsList | kIsProgramChange);
        EXPECT_EQ(info.stepCount, list.programCount - 1);
        String128 name{}, bank{};
        EXPECT_EQ(units->getProgramName(list.id, 0, name), kResultOk);
        EXPECT_EQ(text(name), "Default");
        EXPECT_NE(units->getProgramName(list.id, list.programCount, name), kResultOk);
        for (int32 k = 1; k < list.programCount; k++) {
            units->getProgramName(list.id, k, name);
            units->getProgramInfo(list.id, k, "MusicalInstrument", bank);
            listed.push_back({text(name), text(bank)});
        }
    }
    units->release();
    return listed;
}

// As a host's program menu does: the controller first, then the parameter's point.
bool CVst3::ChoosePreset(int n, std::vector<SPoint>& points, int offset, int* at) {
    *at = offset;
    SHandler handler;
    Controller->setComponentHandler(&handler);
    bool taken = false;
    if (n < 0) { // by a name the list lacks, as a host's text field sends it
        String128 name = {u'N', u'o', u'p', u'e', 0};
        ParamValue v = -1;
        taken = Controller->getParamValueByString(ProgramIndex, name, v) == kResultOk;
    } else {
        const double v = (n + 1.0) / (ProgramCount - 1);
        Controller->setParamNormalized(ProgramIndex, v);
        // The values that change reach the host as edits, one gesture each, with the
        // preset's values.
        const char* const gesture[3] = {"begin", "perform", "end"};
        for (size_t e = 0; e < handler.Edits.size(); e++)
            EXPECT_EQ(handler.Edits[e].substr(0, handler.Edits[e].find(' ')), gesture[e % 3]);
        for (const auto& [id, value] : handler.Performed)
            EXPECT_EQ(value, KestrelPresets[n].Values[id]) << "parameter " << id;
        for (int i = 0; i < Count; i++)
            EXPECT_EQ(Controller->getParamNormalized(static_cast<ParamID>(i)),
                      KestrelPresets[n].Values[i]);
        points.push_back({offset, ProgramIndex, v});
        taken = true;
    }
    Controller->setComponentHandler(nullptr);
    return taken;
}

// A frame that offers no run loop: nothing would serve the editor.
struct SLoopless : SHostObject<IPlugFrame> {
    SLoopless() : SHostObject(IPlugFrame_iid) {}
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
};

void CVst3::Check(EHost h, double scale) {
    if (h == EHost::Buses) {
        SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
        EXPECT_NE(Processor->setBusArrangements(&mono, 1, &stereo, 1), kResultTrue);
        EXPECT_NE(Processor->setBusArrangements(&stereo, 1, &mono, 1), kResultTrue);
        EXPECT_NE(Processor->setBusArrangements(&stereo, 2, &stereo, 1), kResultTrue);
        EXPECT_NE(Processor->setBusArrangements(nullptr, 0, nullptr, 0), kResultTrue);
        SpeakerArrangement now = 0;
        EXPECT_EQ(Processor->getBusArrangement(kOutput, 0, now), kResultOk);
        EXPECT_EQ(now, SpeakerArr::kStereo) << "a refused arrangement leaves the buses stereo";
        EXPECT_EQ(Processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
    } else if (h == EHost::OutOfRange) {
        BusInfo bus{};
        EXPECT_NE(Component->getBusInfo(kAudio, kInput, 1, bus), kResultOk);
        EXPECT_NE(Component->getBusInfo(kAudio, kOutput, -1, bus), kResultOk);
        ParameterInfo info{};
        EXPECT_NE(Controller->getParameterInfo(Controller->getParameterCount(), info), kResultOk);
        EXPECT_NE(Controller->getParameterInfo(-1, info), kResultOk);
        PClassInfo c{};
        const int32 classes = Vst3Module().Factory->countClasses();
        EXPECT_NE(Vst3Module().Factory->getClassInfo(classes, &c), kResultOk);
        EXPECT_NE(Vst3Module().Factory->getClassInfo(-1, &c), kResultOk);
        String128 text{};
        EXPECT_NE(Controller->getParamStringByValue(Count + 2, 0.5, text), kResultOk);
    } else if (h == EHost::Tail) {
        EXPECT_TRUE(TailGrowsWithFeedback(*this, [this] { return Processor->getTailSamples(); }));
    } else if (h == EHost::SavedUnrun) {
        // As hosts built on the most common framework save and restore: the processor's
        // state, then the controller's; on restore the controller is read back before its
        // own state comes, and never after.
        std::vector<SPoint> program;
        int at = 0;
        ChoosePreset(2, program, 0, &at);
        Controller->setParamNormalized(0, 0.375);
        Controller->setParamNormalized(BypassIndex, 1);
        std::vector<double> wanted(BypassIndex + 1);
        for (int i = 0; i <= BypassIndex; i++)
            wanted[i] = Controller->getParamNormalized(static_cast<ParamID>(i));
        SStream processor, controller;
        Component->getState(&processor);
        Controller->getState(&controller);
        for (int i = 0; i <= BypassIndex; i++) // moved again before the restore
            Controller->setParamNormalized(static_cast<ParamID>(i), 0.5);
        Component->setState(&processor);
        processor.At = 0;
        Controller->setComponentState(&processor);
        for (int i = 0; i <= BypassIndex; i++)
            EXPECT_EQ(Controller->getParamNormalized(static_cast<ParamID>(i)), wanted[i])
                << "parameter " << i;
        Controller->setState(&controller);
        EXPECT_EQ(Value(0), 0.375) << "the processor has it too";
        // What the processor hears after such a value replaces it: a state loaded (with no
        // controller told), or a block (whose queue brought what the host meant to send).
        for (const bool block : {false, true}) {
            const Bytes now = Save();
            const double taken = block ? 0.625 : 0.125;
            ASSERT_NE(Parse(now, 1), taken);
            Controller->setParamNormalized(1, taken);
            SStream again(now);
            std::vector<float> l(64), r(64);
            if (block)
                Process(l.data(), r.data(), 64, {});
            else
                Component->setState(&again);
            EXPECT_EQ(Value(1), Parse(now, 1)) << (block ? "after a block" : "after a state");
        }
    } else if (h == EHost::NoRunLoop) {
        IPlugView* view = Controller->createView("editor");
        ASSERT_NE(view, nullptr);
        SLoopless frame;
        view->setFrame(&frame);
        EXPECT_NE(view->attached(reinterpret_cast<void*>(uintptr_t(1)), "X11EmbedWindowID"),
                  kResultOk)
            << "no run loop, no editor";
        view->setFrame(nullptr);
        view->release();
    } else if (h == EHost::Scale) {
        IPlugView* view = Controller->createView("editor");
        ASSERT_NE(view, nullptr);
        IPlugViewContentScaleSupport* scaling = nullptr;
        ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport_iid.Bytes,
                                       reinterpret_cast<void**>(&scaling)),
                  kResultOk);
        SFrame frame;
        view->setFrame(&frame);
        ViewRect before{}; // what the desktop gave, which the tests' shared display may set
        view->getSize(&before);
        EXPECT_EQ(scaling->setContentScaleFactor(static_cast<float>(scale)), kResultOk);
        ViewRect rect{};
        view->getSize(&rect);
        EXPECT_EQ(rect.right - rect.left, CVst2::ExpectedWidth(scale));
        EXPECT_EQ(rect.bottom - rect.top, CVst2::ExpectedHeight(scale));
        // A new size: the host's frame is asked for it.
        EXPECT_TRUE(rect.right == before.right ||
                    (!frame.Resized.empty() && frame.Resized.back().right == rect.right));
        for (float bad : HostileFactors) {
            EXPECT_EQ(scaling->setContentScaleFactor(bad), kResultFalse) << bad;
            view->getSize(&rect);
            EXPECT_EQ(rect.right - rect.left, CVst2::ExpectedWidth(scale)) << bad;
        }
        scaling->release();
        view->setFrame(nullptr);
        view->release();
    }
}

using namespace ClapTest;

class CClap : public CFormat {
public:
    void Start(int rate, int block) override {
        if (!Instance) return void(Instance = std::make_unique<SInstance>(Host, rate, block));
        ASSERT_TRUE(Instance->Plugin->activate(Instance->Plugin, rate, 1, block));
        Instance->Plugin->start_processing(Instance->Plugin);
    }
    void Stop() override {
        Instance->Plugin->stop_processing(Instance->Plugin);
        Instance->Plugin->deactivate(Instance->Plugin);
    }
    void Process(float* l, float* r, int n, const std::vector<SPoint>& points) override {
        SEvents events;
        for (const SPoint& p : points)
            events.Value(static_cast<uint32_t>(p.Offset), static_cast<clap_id>(p.Index), p.Value);
        float* channels[2] = {l, r};
        float* inputs[2] = {Input(0, l, n), Input(1, r, n)};
        clap_audio_buffer_t in{}, out{};
        in.data32 = inputs;
        out.data32 = channels;
        in.channel_count = out.channel_count = 2;
        out.constant_mask = ~uint64_t(0); // a host's stale mask: the plug-in must say
        clap_process_t p{};
        p.steady_time = -1;
        p.frames_count = static_cast<uint32_t>(n);
        p.audio_inputs = &in;
        p.audio_outputs = &out;
        p.audio_inputs_count = p.audio_outputs_count = 1;
        p.in_events = &events.InList;
        p.out_events = &events.OutList;
        auto zero = [](float x) { return x == 0; };
        const bool quiet = std::all_of(l, l + n, zero) && std::all_of(r, r + n, zero);
        const int32_t status = Instance->Plugin->process(Instance->Plugin, &p);
        // Asleep: silence out, said without a look at it; awake, a tail over a silent input.
        if (status == CLAP_PROCESS_SLEEP)
            EXPECT_TRUE(quiet && std::all_of(l, l + n, zero) && std::all_of(r, r + n, zero) &&
                        out.constant_mask == 3);
        else
            EXPECT_EQ(status, quiet ? CLAP_PROCESS_TAIL : CLAP_PROCESS_CONTINUE);
        for (int c = 0; c < 2; c++) {
            const bool constant = std::all_of(channels[c], channels[c] + n,
                                              [&](float x) { return x == channels[c][0]; });
            EXPECT_TRUE(constant || !((out.constant_mask >> c) & 1)) << "channel " << c;
        }
    }
    double Value(int index) override {
        double v = -1;
        Instance->Params->get_value(Instance->Plugin, static_cast<clap_id>(index), &v);
        return v;
    }
    void Reset() override { Instance->Plugin->reset(Instance->Plugin); }
    Bytes Save() override {
        SBytes stream;
        Instance->State->save(Instance->Plugin, &stream.Out);
        return stream.Data;
    }
    std::vector<SListed> PresetList() override {
        SPresetIndex index;
        EXPECT_TRUE(index.Crawl());
        EXPECT_EQ(index.Locations.size(), 1u);
        EXPECT_EQ(index.Locations[0].kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
        std::vector<SListed> listed;
        for (const SPresetIndex::SPreset& p : index.Found) {
            EXPECT_EQ(p.Plugins, std::vector<std::string>{"clap:" KestrelClapId});
            listed.push_back({p.Name, index.Packs[p.Pack]});
        }
        return listed;
    }
    // Through preset-load, between blocks: the values apply at the next block's start.
    bool ChoosePreset(int n, std::vector<SPoint>&, int, int* at) override {
        *at = 0;
        const clap_plugin_t* p = Instance->Plugin;
        auto* load = static_cast<const clap_plugin_preset_load_t*>(
            p->get_extension(p, CLAP_EXT_PRESET_LOAD));
        const std::string key = n < 0 ? "no-such-room" : KestrelPresetKey(KestrelPresets[n]);
        Host.Said.clear();
        const bool taken = load && load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                                       nullptr, key.c_str());
        if (taken)
            EXPECT_EQ(Host.Said, (std::vector<std::string>{"rescan 1", "loaded " + key}));
        else
            EXPECT_TRUE(Host.Said.size() == 1 && Host.Said[0].rfind("error ", 0) == 0);
        return taken;
    }
    std::optional<uint32_t> Tail() override {
        const clap_plugin_t* p = Instance->Plugin;
        return static_cast<const clap_plugin_tail_t*>(p->get_extension(p, CLAP_EXT_TAIL))->get(p);
    }
    std::optional<std::string> Text(int index, double value) override {
        char text[64] = "";
        if (!Instance->Params->value_to_text(Instance->Plugin, static_cast<clap_id>(index), value,
                                             text, sizeof text))
            return std::nullopt;
        return std::string(text);
    }
    bool Merges() const override { return true; }
    bool HasState() const override { return true; }
    bool Load(const Bytes& bytes, EState kind) override {
        SBytes stream;
        stream.Data = bytes;
        stream.Piece = kind == EState::Pieces1 ? 1 : kind == EState::Pieces4096 ? 4096 : 7;
        return Instance->State->load(Instance->Plugin, &stream.In);
    }
    bool Has(EHost h) const override {
        return h != EHost::Buses && h != EHost::NoRunLoop && h != EHost::Names &&
               h != EHost::SavedUnrun;
    }
    void Check(EHost h, double scale) override {
        const clap_plugin_t* p = Instance->Plugin;
        if (h == EHost::OutOfRange) {
            auto* factory = static_cast<const clap_plugin_factory_t*>(
                Entry()->get_factory(CLAP_PLUGIN_FACTORY_ID));
            EXPECT_EQ(factory->get_plugin_descriptor(factory, factory->get_plugin_count(factory)),
                      nullptr);
            EXPECT_EQ(factory->create_plugin(factory, &Host.Record, "com.brightmoor.other"),
                      nullptr);
            clap_param_info_t info{};
            EXPECT_FALSE(Instance->Params->get_info(p, Count + 1, &info)); // past the bypass
            double v = 0;
            EXPECT_FALSE(Instance->Params->get_value(p, Count + 1, &v));
            char text[64];
            EXPECT_FALSE(Instance->Params->value_to_text(p, Count + 1, 0.5, text, sizeof text));
            auto* ports = static_cast<const clap_plugin_audio_ports_t*>(
                p->get_extension(p, CLAP_EXT_AUDIO_PORTS));
            clap_audio_port_info_t port{};
            EXPECT_FALSE(ports->get(p, 1, true, &port));
        } else if (h == EHost::Tail) {
            auto* tail = static_cast<const clap_plugin_tail_t*>(p->get_extension(p, CLAP_EXT_TAIL));
            ASSERT_NE(tail, nullptr);
            EXPECT_TRUE(TailGrowsWithFeedback(*this, [&] { return tail->get(p); }));
        } else if (h == EHost::Scale) {
            ASSERT_TRUE(Instance->Gui->create(p, CLAP_WINDOW_API_X11, false));
            EXPECT_TRUE(Instance->Gui->set_scale(p, scale));
            uint32_t w = 0, hgt = 0;
            EXPECT_TRUE(Instance->Gui->get_size(p, &w, &hgt));
            EXPECT_EQ(static_cast<int>(w), CVst2::ExpectedWidth(scale));
            EXPECT_EQ(static_cast<int>(hgt), CVst2::ExpectedHeight(scale));
            for (float bad : HostileFactors) {
                EXPECT_FALSE(Instance->Gui->set_scale(p, bad)) << bad;
                Instance->Gui->get_size(p, &w, &hgt);
                EXPECT_EQ(static_cast<int>(w), CVst2::ExpectedWidth(scale)) << bad;
            }
            Instance->Gui->destroy(p);
        }
    }
    SHost Host;
    std::unique_ptr<SInstance> Instance;
};

// LV2: control ports read at the start of each run, so its driver splits the run at the
// points, as LV2 hosts do with automation.
class CLv2 : public CFormat {
public:
    CLv2() {
        CKestrelDefault(0); // before any other VST 2 host of the test is made
        static void* library =
            dlopen(KESTREL_LV2_BUNDLE "/BMKestrel_dsp.so", RTLD_NOW | RTLD_LOCAL);
        auto find = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(
            library ? dlsym(library, "lv2_descriptor") : nullptr);
        if (!find || !(Descriptor = find(0))) throw std::runtime_error("no LV2 plug-in");
        Find = find;
    }
    ~CLv2() override {
        if (Handle) Descriptor->deactivate(Handle), Descriptor->cleanup(Handle);
    }
    void Start(int rate, int) override {
        if (!Handle) {
            Handle = Descriptor->instantiate(Descriptor, rate, KESTREL_LV2_BUNDLE, nullptr);
            ASSERT_NE(Handle, nullptr);
            for (int i = 0; i < Count; i++)
                Controls[i] = static_cast<float>(CKestrelDefault(i));
            Controls[BypassIndex] = 1; // lv2:enabled: running
            for (int i = 0; i <= BypassIndex; i++)
                Descriptor->connect_port(Handle, static_cast<uint32_t>(4 + i), &Controls[i]);
        }
        Descriptor->activate(Handle);
    }
    static double CKestrelDefault(int i);
    void Stop() override { Descriptor->deactivate(Handle); }
    void Process(float* l, float* r, int n, const std::vector<SPoint>& points) override {
        float* const inL = Input(0, l, n);
        float* const inR = Input(1, r, n);
        SplitAtPoints(
            points, n,
            [&](int start, int frames) {
                float* ports[4] = {inL + start, inR + start, l + start, r + start};
                for (uint32_t port = 0; port < 4; port++)
                    Descriptor->connect_port(Handle, port, ports[port]);
                Descriptor->run(Handle, static_cast<uint32_t>(frames));
            },
            [this](const SPoint& p) {
                Controls[p.Index] =
                    static_cast<float>(p.Index == BypassIndex ? 1 - p.Value : p.Value);
            });
    }
    double Value(int index) override {
        return index == BypassIndex ? 1 - Controls[index] : Controls[index];
    }
    void Reset() override { Stop(), Descriptor->activate(Handle); }
    bool Has(EHost h) const override {
        return h == EHost::Reset || h == EHost::Reactivate || h == EHost::OutOfRange ||
               h == EHost::Bypass || h == EHost::Silence;
    }
    void Check(EHost h, double) override {
        if (h != EHost::OutOfRange) return;
        EXPECT_EQ(Find(1), nullptr);
        float stray = 0.5f;
        Descriptor->connect_port(Handle, 5 + Count, &stray); // no such port: ignored
    }
    const LV2_Descriptor* Descriptor = nullptr;
    const LV2_Descriptor* (*Find)(uint32_t) = nullptr;
    LV2_Handle Handle = nullptr;
    float Controls[Count + 1] = {};
};

// The defaults, read from a fresh VST 2 instance (the LV2 ports start at them).
double CLv2::CKestrelDefault(int i) {
    static const std::vector<double> defaults = [] {
        CVst2 vst2;
        vst2.Start(44100, 64);
        std::vector<double> d;
        for (int k = 0; k < Count; k++)
            d.push_back(vst2.Value(k));
        return d;
    }();
    return defaults[static_cast<size_t>(i)];
}

struct SFormat {
    const char* Name;
    std::function<std::unique_ptr<CFormat>()> Make;
};

const std::vector<SFormat>& Formats() {
    static const std::vector<SFormat> formats = {
        {"VST2", [] { return std::make_unique<CVst2>(); }},
        {"VST3", [] { return std::make_unique<CVst3>(); }},
        {"CLAP", [] { return std::make_unique<CClap>(); }},
        {"LV2", [] { return std::make_unique<CLv2>(); }},
    };
    return formats;
}

const std::vector<SCase>& Cases() {
    static const std::vector<SCase> cases = [] {
        std::vector<SCase> c;
        auto add = [&c](std::string name, int rate, int block, EPoints points) -> SCase& {
            c.push_back(SCase{std::move(name), rate, block, points, std::nullopt, std::nullopt, 1});
            return c.back();
        };
        for (int rate : {22050, 44100, 48000, 96000, 192000, 3000000})
            add("Rate" + std::to_string(rate), rate, 512, EPoints::Dense);
        for (int block : {1, 37, 64, 512, 8192})
            add("Block" + std::to_string(block), 44100, block, EPoints::Dense);
        const std::pair<const char*, EPoints> points[] = {
            {"NoPoints", EPoints::None},     {"OneOffset", EPoints::OneOffset},
            {"Apart32", EPoints::Apart32},   {"Repeats", EPoints::Repeats},
            {"Overflow", EPoints::Overflow}, {"OutOfOrder", EPoints::OutOfOrder}};
        for (auto [name, kind] : points)
            add(name, 44100, 512, kind);
        const std::pair<const char*, EState> states[] = {
            {"StateWhole", EState::Whole},
            {"StatePieces1", EState::Pieces1},
            {"StatePieces7", EState::Pieces7},
            {"StatePieces4096", EState::Pieces4096},
            {"StateLastReadFalse", EState::LastReadFalse},
            {"StateShortOfValues", EState::ShortOfValues},
            {"StateFloats", EState::Floats},
            {"StateGarbage", EState::Garbage}};
        for (auto [name, kind] : states)
            add(name, 48000, 256, EPoints::Dense).State = kind;
        const std::pair<const char*, EHost> hosts[] = {{"RateChange", EHost::RateChange},
                                                       {"Reset", EHost::Reset},
                                                       {"Reactivate", EHost::Reactivate},
                                                       {"RefusedBuses", EHost::Buses},
                                                       {"OutOfRange", EHost::OutOfRange},
                                                       {"NoRunLoop", EHost::NoRunLoop},
                                                       {"Tail", EHost::Tail},
                                                       {"ShortNames", EHost::Names},
                                                       {"SavedUnrun", EHost::SavedUnrun}};
        for (auto [name, kind] : hosts)
            add(name, 44100, 512, EPoints::Dense).Host = kind;
        for (int rate : {44100, 96000})
            add("Bypass" + std::to_string(rate), rate, 512, EPoints::Dense).Host = EHost::Bypass;
        add("FactoryPresets", 48000, 256, EPoints::Dense).Host = EHost::Presets;
        for (int block : {37, 512, 4096})
            add("Silence" + std::to_string(block), 44100, block, EPoints::None).Host =
                EHost::Silence;
        for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
            SCase& k = add("Scale" + std::to_string(static_cast<int>(scale * 100)), 44100, 512,
                           EPoints::None);
            k.Host = EHost::Scale;
            k.Scale = scale;
        }
        return c;
    }();
    return cases;
}

// Values a float holds exactly, so a VST 2 float and a double agree.
double Sixty4th(std::mt19937& random) {
    return static_cast<double>(random() % 65) / 64.0;
}

// The points of one host block.
std::vector<SPoint> PointsFor(EPoints kind, int n, int block, std::mt19937& random,
                              const std::function<double(int)>& current) {
    std::vector<SPoint> p;
    switch (kind) {
    case EPoints::None: break;
    case EPoints::Dense:
        for (int at = static_cast<int>(random() % 8); at < n;
             at += 1 + static_cast<int>(random() % 48))
            p.push_back({at, static_cast<int>(random() % Count), Sixty4th(random)});
        break;
    case EPoints::OneOffset: // one parameter twice and others, all at one offset
        for (int i : {12, 3, 12, 8})
            p.push_back({n / 3, i, Sixty4th(random)});
        if (block % 2) // alone past the block's end: held to its last frame
            p.push_back({n + 5, 13, Sixty4th(random)});
        else
            p.push_back({n - 1, 12, Sixty4th(random)}); // the last frame
        break;
    case EPoints::Apart32:
        for (int at = 0; at < n; at += 32)
            p.push_back({at, block % 2 ? 0 : 12, Sixty4th(random)});
        break;
    case EPoints::Repeats: // the values in force, sent again (as floats, as hosts keep them)
        for (int i = 0; i < Count; i++)
            p.push_back({0, i, static_cast<float>(current(i))});
        p.push_back({n / 2, 4, Sixty4th(random)});
        p.push_back({n / 2 + 40, 4, current(4)});
        break;
    case EPoints::Overflow: // more than any list holds, in order
        for (int k = 0; k < 6000; k++)
            p.push_back({k * n / 6000, k % Count, Sixty4th(random)});
        p.push_back({n - 1, 3, 0.25}); // a tie at the end: the later word wins
        p.push_back({n - 1, 3, 0.75});
        break;
    case EPoints::OutOfOrder: // queues in no particular order of time
        for (int k = 0; k < 12; k++)
            p.push_back({static_cast<int>(random() % static_cast<unsigned>(n)), k % Count,
                         Sixty4th(random)});
        break;
    }
    return p;
}

Bytes Block(uint32_t magic, int count, const std::vector<double>& values, bool floats) {
    Bytes b;
    auto put = [&b](uint64_t v, int width) {
        for (int k = 0; k < width; k++)
            b.push_back(static_cast<unsigned char>(v >> (8 * k)));
    };
    put(magic, 4);
    put(static_cast<uint32_t>(count), 4);
    for (int i = 0; i < count; i++) {
        if (floats) {
            const float f = static_cast<float>(values[static_cast<size_t>(i)]);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            put(bits, 4);
        } else {
            uint64_t bits;
            std::memcpy(&bits, &values[static_cast<size_t>(i)], 8);
            put(bits, 8);
        }
    }
    return b;
}

// Runs blocks of the case through the format and the reference alike; returns false when
// the outputs differ (with the first differing frame reported).
void RunBoth(CFormat& format, CVst2& reference, const SCase& c, int blocks, EPoints kind,
             unsigned seed, bool compare = true) {
    std::mt19937 random(seed);
    for (int b = 0; b < blocks; b++) {
        const std::vector<float> x = Noise(static_cast<size_t>(c.Block), seed + 7 * b);
        std::vector<float> l(x), r(x.rbegin(), x.rend()), rl(l), rr(r);
        const std::vector<SPoint> points =
            PointsFor(kind, c.Block, b, random, [&](int i) { return format.Value(i); });
        format.Process(l.data(), r.data(), c.Block, points);
        RunPieces(reference, rl.data(), rr.data(), c.Block, points, format.Merges());
        if (!compare) continue;
        for (int i = 0; i < c.Block; i++)
            if (l[i] != rl[i] || r[i] != rr[i]) {
                ADD_FAILURE() << "block " << b << " frame " << i << ": " << l[i] << "/" << r[i]
                              << " where the VST 2 build gives " << rl[i] << "/" << rr[i];
                return;
            }
    }
}

void ExpectValues(CFormat& format, const std::vector<double>& values) {
    for (int i = 0; i < Count; i++)
        EXPECT_EQ(format.Value(i), values[static_cast<size_t>(i)]) << "parameter " << i;
}

// The host's bypass switch: at the point's frame a fade to the dry input, with no step a
// listener would hear; the input itself, bit for bit, once the fade's 10 ms are over and
// for as long as the switch is on, values still taken; saved with the state; and
// switched back, the reverb starts from silence, then runs as a reset VST 2 build does.
void CheckBypass(CFormat& format, CVst2& reference, const SCase& c) {
    // A low sine alone, so that the reverb's output is a smooth wave too: both signals'
    // own steps are small, and a cut from one to the other stands out. The switch comes
    // in the fourth block, at the input's crest.
    const int n = c.Block, at = 3 * n + 100, fade = static_cast<int>(std::lround(0.010 * c.Rate));
    const int frames = 6 * n;
    ASSERT_LT(at + fade, frames);
    std::vector<float> x(static_cast<size_t>(frames));
    for (int i = 0; i < frames; i++)
        x[i] = static_cast<float>(0.5 * std::cos(2 * 3.141592653589793 * 110 * (i - at) / c.Rate));
    std::vector<float> yl(x), yr(x), wl(x), wr(x);
    for (int b = 0; b < 6; b++) {
        std::vector<SPoint> points;
        if (b == 3) points.push_back({at - 3 * n, BypassIndex, 1});
        format.Process(&yl[b * n], &yr[b * n], n, points);
        RunPieces(reference, &wl[b * n], &wr[b * n], n, points, format.Merges());
    }
    for (const auto& [y, wet] : {std::pair(&yl, &wl), std::pair(&yr, &wr)}) {
        float steps = 0, own = 0;
        for (int i = 1; i < frames; i++) {
            const float d = x[i], w = (*wet)[i], v = (*y)[i];
            if (i < at)
                ASSERT_EQ(v, w) << "frame " << i << ": before the switch, the reverb";
            else if (i >= at + fade)
                ASSERT_EQ(v, d) << "frame " << i << ": after the fade, the input itself";
            else
                ASSERT_TRUE(v >= std::min(d, w) - 1e-6f && v <= std::max(d, w) + 1e-6f)
                    << "frame " << i << ": between the reverb and the input";
            if (i >= at - 1 && i <= at + fade) {
                steps = std::max(steps, std::abs(v - (*y)[i - 1]));
                own = std::max({own, std::abs(d - x[i - 1]), std::abs(w - (*wet)[i - 1])});
            }
        }
        // The fade adds its own slope, at most pi / (2 fade) of the gap between the two.
        EXPECT_LE(steps, 1.5f * own) << "the largest step across the switch, against the signals'";
    }
    // Bypassed: the input passes whatever it is, and a value set meanwhile is taken.
    for (int b = 0; b < 3; b++) {
        std::vector<float> l = Noise(static_cast<size_t>(n), 40 + b), r = Noise(l.size(), 50 + b);
        const std::vector<float> l0(l), r0(r);
        // Points inside the block cut it in pieces, each of which passes its own frames,
        // from buffers apart as well as in place.
        format.Apart = b == 1;
        format.Process(l.data(), r.data(), n,
                       b == 1 ? std::vector<SPoint>{{n / 3, 8, 0.5}, {2 * n / 3, 8, 0.75}}
                              : std::vector<SPoint>{});
        format.Apart = false;
        ASSERT_TRUE(l == l0 && r == r0) << "bypassed block " << b;
    }
    EXPECT_EQ(format.Value(8), 0.75);
    EXPECT_EQ(format.Value(BypassIndex), 1);
    // Back on over silence: no tail from before the bypass, however long the lines. Then
    // bypassed again, for what follows.
    reference.Set(8, 0.75);
    reference.Reset();
    for (int b = 0; b < 3; b++) {
        std::vector<float> l(static_cast<size_t>(n)), r(l), rl(l), rr(l);
        format.Process(l.data(), r.data(), n,
                       b == 0 ? std::vector<SPoint>{{0, BypassIndex, 0}} : std::vector<SPoint>{});
        reference.Run(rl.data(), rr.data(), n);
        ASSERT_TRUE(std::all_of(l.begin(), l.end(), [](float v) { return v == 0; }) &&
                    std::all_of(r.begin(), r.end(), [](float v) { return v == 0; }))
            << "block " << b << " after the switch back";
    }
    EXPECT_EQ(format.Value(BypassIndex), 0);
    RunBoth(format, reference, c, 4, EPoints::None, 11);
    std::vector<float> l(static_cast<size_t>(n)), r(l);
    format.Process(l.data(), r.data(), n, {{0, BypassIndex, 1}});
    format.Process(l.data(), r.data(), n, {});
    if (const std::optional<uint32_t> tail = format.Tail()) {
        EXPECT_LE(*tail, static_cast<uint32_t>(fade)) << "no tail beyond the fade";
    }
    if (format.HasState()) { // the switch travels with the state; an older state has none
        const Bytes saved = format.Save();
        std::vector<double> values(Count);
        for (int i = 0; i < Count; i++)
            values[i] = format.Value(i);
        ASSERT_TRUE(format.Load(Block(Doubles, Count, values, false), EState::Whole));
        EXPECT_EQ(format.Value(BypassIndex), 0) << "a state from before the switch: not bypassed";
        ASSERT_TRUE(format.Load(saved, EState::Whole));
        EXPECT_EQ(format.Value(BypassIndex), 1);
    }
    // Activated again while bypassed: the input from the first sample, no fade.
    format.Stop(), format.Start(c.Rate, c.Block);
    l = Noise(static_cast<size_t>(n), 60), r = l;
    const std::vector<float> input(l);
    format.Process(l.data(), r.data(), n, {});
    EXPECT_TRUE(l == input && r == input) << "re-activated bypassed";
    // Started, then bypassed before the first block runs (LV2 hosts that start a plug-in
    // disabled): the input from the first sample, no fade.
    format.Stop(), format.Start(c.Rate, c.Block);
    std::vector<float> first = Noise(static_cast<size_t>(n), 70), second(first);
    const std::vector<float> dry(first);
    format.Process(first.data(), second.data(), n, {{0, BypassIndex, 1}});
    EXPECT_TRUE(first == dry && second == dry) << "started bypassed";
}

// The silence gate through the format's entry points: sound, then silence until long
// after the gate closes, with a value moved meanwhile, then sound mid-block. The VST 2
// build's samples throughout (so the format sleeps and wakes where the machine does),
// exact zeros once asleep, and never a subnormal float.
void CheckSilence(CFormat& format, CVst2& reference, const SCase& c) {
    const int n = c.Block, blocks = 6 * c.Rate / n;
    auto zero = [](float x) { return x == 0; };
    int zeros = 0; // blocks of zeros at the end of the silence
    for (int b = 0; b <= blocks; b++) {
        std::vector<float> l(static_cast<size_t>(n)), r(l);
        if (b == 0 || b == blocks) { // sound: the first block's, the last's from mid-block
            const std::vector<float> x = Noise(l.size(), 90 + b);
            std::copy(x.begin() + (b ? n / 2 : 0), x.end(), l.begin() + (b ? n / 2 : 0));
            r = l;
        }
        std::vector<float> rl(l), rr(r);
        std::vector<SPoint> points;
        if (b == 0) points = {{0, 11, 0.25}};             // a short tail
        if (b == blocks - 2) points = {{n / 3, 8, 0.75}}; // moved while asleep
        format.Process(l.data(), r.data(), n, points);
        RunPieces(reference, rl.data(), rr.data(), n, points, format.Merges());
        ASSERT_TRUE(l == rl && r == rr) << "block " << b << " of " << blocks;
        for (float x : l)
            ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL) << "block " << b;
        zeros = std::all_of(l.begin(), l.end(), zero) && std::all_of(r.begin(), r.end(), zero)
                    ? zeros + 1
                    : 0;
        if (b == blocks - 1) {
            EXPECT_GT(zeros * n, c.Rate) << "asleep: a second of zeros";
        }
    }
    EXPECT_EQ(format.Value(8), 0.75);
}

// The factory presets: listed with their names and banks, each chosen as the format's
// hosts choose it, giving the table's values and the VST 2 build's samples with those
// values set at that frame (what kestrel-render --preset sets); a name the table lacks
// is refused and changes nothing.
void CheckPresets(CFormat& format, CVst2& reference, const SCase& c) {
    const std::vector<SListed> listed = format.PresetList();
    ASSERT_EQ(listed.size(), static_cast<size_t>(KestrelPresetCount));
    for (int n = 0; n < KestrelPresetCount; n++) {
        EXPECT_EQ(listed[n].Name, KestrelPresets[n].Name);
        EXPECT_EQ(listed[n].Bank, KestrelPresetBanks[KestrelPresets[n].Bank]);
    }
    // A VST 2 host sends every value of a preset, those in force too: no change there.
    for (int i = 0; i < Count; i++)
        reference.Set(i, CLv2::CKestrelDefault(i));
    RunBoth(format, reference, c, 2, EPoints::Dense, 12);
    for (int n = -1; n < KestrelPresetCount; n++) {
        std::vector<double> before(Count);
        for (int i = 0; i < Count; i++)
            before[i] = format.Value(i);
        std::vector<SPoint> points, values;
        int at = 0;
        ASSERT_EQ(format.ChoosePreset(n, points, 100, &at), n >= 0) << "preset " << n;
        for (int i = 0; i < Count && n >= 0; i++)
            values.push_back({at, i, KestrelPresets[n].Values[i]});
        std::vector<float> l = Noise(static_cast<size_t>(c.Block), 30 + n), r(l), rl(l), rr(l);
        format.Process(l.data(), r.data(), c.Block, points);
        RunPieces(reference, rl.data(), rr.data(), c.Block, values, format.Merges());
        ASSERT_TRUE(l == rl && r == rr) << "preset " << n << ": the VST 2 build's samples";
        // As hosts hold values, in floats: a value a float cannot tell from the table's is
        // no change, in every format.
        for (int i = 0; i < Count; i++)
            EXPECT_EQ(static_cast<float>(format.Value(i)),
                      static_cast<float>(n >= 0 ? KestrelPresets[n].Values[i] : before[i]))
                << "preset " << n << ", parameter " << i;
        if (points.empty() || n != 3) continue;
        // A value moved after the choice, then the host sends the program in force again
        // (as hosts do at the start of playback): the moved value stays.
        for (const std::vector<SPoint>& sent : {std::vector<SPoint>{{0, 8, 0.125}}, points}) {
            format.Process(l.data(), r.data(), c.Block, sent);
            RunPieces(reference, rl.data(), rr.data(), c.Block,
                      sent[0].Index == 8 ? sent : std::vector<SPoint>{}, format.Merges());
            ASSERT_TRUE(l == rl && r == rr);
        }
        EXPECT_EQ(format.Value(8), 0.125);
        EXPECT_EQ(format.Shown(8), 0.125) << "the controller, after the program came again";
    }
    // A value and a program at one frame, the program after it (a host setting every
    // parameter at once): the value the host shows stands over the program's.
    std::vector<SPoint> both{{0, 9, 0.375}}, expected;
    int at = 0;
    if (!format.ChoosePreset(0, both, 0, &at) || both.size() < 2) return; // program points
    for (int i = 0; i < Count; i++)
        expected.push_back({0, i, i == 9 ? 0.375 : KestrelPresets[0].Values[i]});
    std::vector<float> l = Noise(static_cast<size_t>(c.Block), 80), r(l), rl(l), rr(l);
    format.Process(l.data(), r.data(), c.Block, both);
    RunPieces(reference, rl.data(), rr.data(), c.Block, expected, format.Merges());
    ASSERT_TRUE(l == rl && r == rr);
    EXPECT_EQ(format.Value(9), 0.375);
    // The session saved and loaded: the program it names is the one in force, and sent
    // again (as hosts do when playback starts) it changes nothing.
    if (!format.HasState()) return;
    ASSERT_TRUE(format.Load(format.Save(), EState::Whole));
    format.Process(l.data(), r.data(), c.Block, {both.back()});
    EXPECT_EQ(format.Value(9), 0.375) << "the program sent again after a load";
}

struct SCell {
    size_t Format, Case;
};

class Matrix : public ::testing::TestWithParam<SCell> {};

TEST_P(Matrix, EqualsTheVst2Build) {
    const SFormat& f = Formats()[GetParam().Format];
    const SCase& c = Cases()[GetParam().Case];
    std::unique_ptr<CFormat> format = f.Make();
    CVst2 reference;
    format->Start(c.Rate, c.Block);
    reference.Start(c.Rate, c.Block);
    const int blocks = c.Block == 1 ? 3000 : std::max(3, 6000 / c.Block);
    if (c.Host) {
        const EHost h = *c.Host;
        if (h == EHost::Bypass) return CheckBypass(*format, reference, c);
        if (h == EHost::Names) {
            const std::vector<std::string> names = format->ShortNames();
            ASSERT_EQ(names.size(), static_cast<size_t>(Count));
            for (const std::string& name : names) {
                EXPECT_TRUE(!name.empty() && name.size() <= 7) << name;
                EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
            }
            return;
        }
        if (h == EHost::Presets) return CheckPresets(*format, reference, c);
        if (h == EHost::Silence) return CheckSilence(*format, reference, c);
        if (h == EHost::RateChange || h == EHost::Reset || h == EHost::Reactivate) {
            RunBoth(*format, reference, c, 4, EPoints::Dense, 3);
            if (h == EHost::RateChange) {
                format->Stop(), reference.Stop();
                format->Start(96000, c.Block), reference.Start(96000, c.Block);
                RunBoth(*format, reference, c, 6, EPoints::Dense, 4);
            } else {
                if (h == EHost::Reset)
                    format->Reset(), reference.Reset();
                else // stopped and started again at the same rate
                    format->Stop(), reference.Stop(), format->Start(c.Rate, c.Block),
                        reference.Start(c.Rate, c.Block);
                std::vector<float> l(static_cast<size_t>(c.Block)), r(l), rl(l), rr(l);
                format->Process(l.data(), r.data(), c.Block, {});
                reference.Run(rl.data(), rr.data(), c.Block);
                EXPECT_TRUE(std::all_of(l.begin(), l.end(), [](float x) { return x == 0; }) &&
                            std::all_of(r.begin(), r.end(), [](float x) { return x == 0; }))
                    << "silence in after a reset is silence out";
                RunBoth(*format, reference, c, 4, EPoints::Dense, 4);
            }
        } else {
            format->Check(h, c.Scale);
            if (h != EHost::Tail && h != EHost::SavedUnrun)
                RunBoth(*format, reference, c, 3, EPoints::Dense, 5);
        }
        return;
    }
    if (c.State) {
        RunBoth(*format, reference, c, 2, EPoints::Dense, 6); // values away from the defaults
        std::vector<double> before(Count), loaded(Count);
        for (int i = 0; i < Count; i++)
            before[i] = format->Value(i), loaded[i] = (i + 5) % 17 / 16.0;
        const bool floats = *c.State == EState::Floats;
        const int n = *c.State == EState::ShortOfValues ? 9 : Count;
        Bytes bytes = Block(floats ? Floats : Doubles, n, loaded, floats);
        if (*c.State == EState::Garbage) bytes = {'n', 'o', 't', ' ', 'o', 'u', 'r', 's', 1, 2, 3};
        std::vector<double> expected(before);
        if (*c.State != EState::Garbage)
            std::copy(loaded.begin(), loaded.begin() + n, expected.begin());
        EXPECT_EQ(format->Load(bytes, *c.State), *c.State != EState::Garbage);
        ExpectValues(*format, expected);
        for (int i = 0; i < Count; i++)
            reference.Set(i, expected[static_cast<size_t>(i)]);
        RunBoth(*format, reference, c, 4, EPoints::None, 7);
        return;
    }
    if (c.Points == EPoints::Overflow) { // the latest value of every parameter survives
        std::mt19937 random(8);
        std::vector<SPoint> points = PointsFor(c.Points, c.Block, 0, random, nullptr);
        std::vector<float> l(static_cast<size_t>(c.Block)), r(l);
        format->Process(l.data(), r.data(), c.Block, points);
        std::vector<double> last(Count);
        for (const SPoint& p : points)
            last[static_cast<size_t>(p.Index)] = p.Value;
        ExpectValues(*format, last);
        return;
    }
    RunBoth(*format, reference, c, blocks, c.Points, 9);
    // Every text at the rate the audio runs at, as the VST 2 build shows it.
    for (int i = 0; i < Count; i++) {
        const std::optional<std::string> text = format->Text(i, format->Value(i));
        EXPECT_TRUE(!text || text->substr(0, 7) == reference.Display(i))
            << "parameter " << i << ": " << text.value_or("") << " where the VST 2 build shows "
            << reference.Display(i);
    }
}

std::vector<SCell> AllCells() {
    std::vector<SCell> cells;
    for (size_t f = 0; f < Formats().size(); f++) {
        const std::unique_ptr<CFormat> format = Formats()[f].Make();
        for (size_t k = 0; k < Cases().size(); k++) {
            const SCase& c = Cases()[k];
            if ((c.Host && !format->Has(*c.Host)) || (c.State && !format->HasState())) continue;
            cells.push_back({f, k});
        }
    }
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Formats, Matrix, ::testing::ValuesIn(AllCells()),
                         [](const ::testing::TestParamInfo<SCell>& info) {
                             return std::string(Formats()[info.param.Format].Name) + "_" +
                                    Cases()[info.param.Case].Name;
                         });

} // namespace
