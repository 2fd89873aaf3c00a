// The VST 3 bundle through its entry points, as hosts load it: the factory, the buses,
// processing against the VST 2 build, state, texts, and the editor in a real X server
// served by the host's run loop.
#include "editor/KestrelGUI.h"
#include "editor/ModelEditor.h"
#include "platform/Testing.h"
#include "plugin/FactoryPresets.h"
#include "plugin/FormatIds.h"
#include "support/FakeHost.h"
#include "support/HeadlessEditor.h"
#include "support/PluginHost.h"
#include "support/TestDisplay.h"
#include "support/Vst2Pieces.h"
#include "vst3/Vst3Host.h"
#include "vst3/Vst3Text.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace Vst3Test;

namespace {

SModule& Module() {
    static SModule module;
    return module;
}

std::string Text(const char16* s) {
    std::string out;
    for (; *s; s++)
        out += static_cast<char>(*s);
    return out;
}

// A processor and its controller, set up as a host sets them up.
struct SPlugin {
    explicit SPlugin(int rate = 44100, int block = 512, bool connect = true) {
        Component = Module().Create<IComponent>(KestrelVst3Processor, IComponent_iid);
        Controller = Module().Create<IEditController>(KestrelVst3Controller, IEditController_iid);
        if (!Component || !Controller) throw std::runtime_error("no classes");
        Component->initialize(&Application);
        Controller->initialize(&Application);
        Component->queryInterface(IAudioProcessor_iid.Bytes, reinterpret_cast<void**>(&Processor));
        if (connect) { // as hosts built on the SDK's helpers do, before the setup
            Points[0] = PointOf(Component), Points[1] = PointOf(Controller);
            Points[0]->connect(Points[1]);
            Points[1]->connect(Points[0]);
        }
        ProcessSetup setup{kRealtime, kSample32, block, static_cast<double>(rate)};
        Processor->setupProcessing(setup);
        Component->setActive(1);
        Processor->setProcessing(1);
    }
    ~SPlugin() {
        Processor->setProcessing(0);
        Component->setActive(0);
        for (int i = 0; i < 2; i++)
            if (Points[i]) Points[i]->disconnect(Points[1 - i]), Points[i]->release();
        Component->terminate();
        Controller->terminate();
        Counts[0] = Processor->release();
        Counts[1] = Component->release();
        Counts[2] = Controller->release();
    }
    // One block of n frames, in place in l and r, with the given changes.
    template <typename Sample>
    void Process(Sample* l, Sample* r, int n, SChanges* changes = nullptr) {
        Sample* channels[2] = {l, r};
        AudioBusBuffers in{}, out{};
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = reinterpret_cast<float**>(channels);
        ProcessData data{};
        data.symbolicSampleSize = sizeof(Sample) == 8 ? kSample64 : kSample32;
        data.numSamples = n;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = changes;
        ASSERT_EQ(Processor->process(data), kResultOk);
        Silence = out.silenceFlags;
    }
    SApplication Application;
    IComponent* Component = nullptr;
    IAudioProcessor* Processor = nullptr;
    IEditController* Controller = nullptr;
    IConnectionPoint* Points[2] = {};
    uint64 Silence = 0;
    static inline uint32 Counts[3] = {};
};

} // namespace

TEST(Vst3, TheFactoryListsAReverbAndItsController) {
    IPluginFactory3* factory = nullptr;
    ASSERT_EQ(Module().Factory->queryInterface(IPluginFactory3_iid.Bytes,
                                               reinterpret_cast<void**>(&factory)),
              kResultOk);
    PFactoryInfo info{};
    factory->getFactoryInfo(&info);
    EXPECT_STREQ(info.vendor, "Brightmoor");
    EXPECT_TRUE(info.flags & PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 2);
    PClassInfoW w{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &w), kResultOk);
    EXPECT_EQ(Text(w.name), "BM Kestrel");
    EXPECT_STREQ(w.category, "Audio Module Class");
    EXPECT_STREQ(w.subCategories, "Fx|Reverb|Stereo");
    EXPECT_EQ(Text(w.version), KESTREL_VERSION ".0") << "the project's, in four parts";
    // The processor's ID is the one hosts derive from the VST 2 plug-in 'BMKS', "BMKestrel".
    uint32 words[4] = {};
    for (int i = 0; i < 16; i++)
        words[i / 4] = words[i / 4] << 8 | static_cast<unsigned char>(w.cid[i]);
    EXPECT_EQ(words[0], 0x56535442u);
    EXPECT_EQ(words[1], 0x4D4B5362u);
    EXPECT_EQ(words[2], 0x6D6B6573u);
    EXPECT_EQ(words[3], 0x7472656Cu);
    PClassInfo2 c{};
    ASSERT_EQ(factory->getClassInfo2(1, &c), kResultOk);
    EXPECT_STREQ(c.category, "Component Controller Class");
    EXPECT_EQ(factory->getClassInfo2(2, &c), kInvalidArgument);
    factory->release();
    // The VST 2 plug-in tells hosts the same ID when asked.
    CPluginHost vst2;
    AEffect* e = vst2.Open();
    char id[16] = {};
    EXPECT_EQ(vst2.Dispatch(e, effVendorSpecific, 0x73744341, 0x46554944, id), 1);
    EXPECT_EQ(std::memcmp(id, KestrelVst3Processor.Bytes, 16), 0);
    vst2.Close(e);
}

TEST(Vst3, StereoBusesOnlyAndEveryReferenceReturned) {
    {
        SPlugin p;
        EXPECT_EQ(p.Component->getBusCount(kAudio, kInput), 1);
        EXPECT_EQ(p.Component->getBusCount(kEvent, kInput), 0);
        BusInfo bus{};
        ASSERT_EQ(p.Component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(p.Component->getBusInfo(kAudio, kOutput, 1, bus), kInvalidArgument);
        SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
        EXPECT_EQ(p.Processor->setBusArrangements(&mono, 1, &mono, 1), kResultFalse);
        SpeakerArrangement now = 0;
        p.Processor->getBusArrangement(kOutput, 0, now);
        EXPECT_EQ(now, SpeakerArr::kStereo) << "refused: the buses stay stereo";
        EXPECT_EQ(p.Processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
        EXPECT_EQ(p.Processor->canProcessSampleSize(kSample64), kResultTrue);
        EXPECT_EQ(p.Processor->getLatencySamples(), 0u);
        EXPECT_GT(p.Processor->getTailSamples(), 44100u / 10);
    }
    EXPECT_EQ(SPlugin::Counts[0], 1u) << "the processor interface's own reference";
    EXPECT_EQ(SPlugin::Counts[1], 0u);
    EXPECT_EQ(SPlugin::Counts[2], 0u);
}

TEST(Vst3, SamplesAreTheVst2BuildsWithAndWithoutParameterPoints) {
    const std::vector<float> input = Noise(512 * 6, 7);
    // Without points: the same blocks give the same samples, in 32 and 64 bits.
    {
        SPlugin p(44100, 512);
        std::vector<float> got(input);
        std::vector<double> wide(input.begin(), input.end());
        for (int b = 0; b < 6; b++) {
            std::vector<float> r(got.begin() + 512 * b, got.begin() + 512 * (b + 1));
            p.Process(got.data() + 512 * b, r.data(), 512);
        }
        std::vector<SPiece> blocks(6, SPiece{512, {}});
        EXPECT_TRUE(got == Vst2Pieces(blocks, input));
        SPlugin d(44100, 512);
        std::vector<double> wr(wide);
        d.Process(wide.data(), wr.data(), 512);
        for (int i = 0; i < 512; i++)
            ASSERT_EQ(static_cast<float>(wide[i]), got[i]) << i;
    }
    // Points: 110 merges into the run that starts at 100, 331 into the one at 300; the
    // VST 2 build processes the same pieces with setParameter at each split.
    SPlugin p(44100, 512);
    SChanges changes;
    for (const SPointCase& c : BlockPoints())
        changes.Add(static_cast<ParamID>(c.Index), c.Offset, c.Value);
    // After a block of noise, so that the network sounds through the points too.
    std::vector<float> got(input.begin(), input.begin() + 1024), r(got);
    p.Process(got.data(), r.data(), 512);
    p.Process(got.data() + 512, r.data() + 512, 512, &changes);
    EXPECT_TRUE(got == Vst2Pieces(BlockPieces(), input));
    // A flush (no samples) applies its changes and touches no audio.
    SChanges flush;
    flush.Add(KestrelFeedback, 0, 0.0); // a tail that ends within a few lines' length
    float none = 0;
    p.Process(&none, &none, 0, &flush);
    std::vector<float> quiet(512), quietR(512);
    for (int b = 0; b < 2000; b++) { // 23 s: the lines' filters decay to exact zeros
        std::fill(quiet.begin(), quiet.end(), 0.0f);
        std::fill(quietR.begin(), quietR.end(), 0.0f);
        p.Process(quiet.data(), quietR.data(), 512); // in place: the output overwrites
        if (b == 0) {
            EXPECT_EQ(p.Silence, 0u) << "the last noise still sounds";
        }
    }
    EXPECT_EQ(p.Silence, 3u) << "the tail has died away: both outputs flagged silent";
}

// Every factory preset file, read as hosts read the container: the processor's class,
// then its 'Comp' chunk into setState and setComponentState, gives the table's values,
// and the program list shows the preset.
TEST(Vst3, EveryPresetFileLoadsTheTablesValues) {
    auto word = [](const std::vector<unsigned char>& b, size_t at, int width) {
        uint64_t v = 0;
        for (int k = width - 1; k >= 0; k--)
            v = v << 8 | b[at + k];
        return v;
    };
    for (int n = 0; n < KestrelPresetCount; n++) {
        const SKestrelPreset& preset = KestrelPresets[n];
        std::ifstream in(std::string(KESTREL_VST3_PRESETS) + "/" + KestrelPresetBanks[preset.Bank] +
                             "/" + preset.Name + ".vstpreset",
                         std::ios::binary);
        const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GT(file.size(), 48u) << preset.Name;
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "VST3");
        EXPECT_EQ(word(file, 4, 4), 1u);
        EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 40),
                  "565354424D4B53626D6B65737472656C");
        const size_t list = word(file, 40, 8);
        ASSERT_LE(list + 8, file.size());
        ASSERT_EQ(std::string(file.begin() + list, file.begin() + list + 4), "List");
        ASSERT_EQ(word(file, list + 4, 4), 1u);
        ASSERT_EQ(std::string(file.begin() + list + 8, file.begin() + list + 12), "Comp");
        const size_t at = word(file, list + 12, 8), size = word(file, list + 20, 8);
        ASSERT_LE(at + size, list);
        const std::vector<unsigned char> comp(file.begin() + at, file.begin() + at + size);
        SPlugin p;
        SStream s1(comp), s2(comp);
        ASSERT_EQ(p.Component->setState(&s1), kResultOk) << preset.Name;
        ASSERT_EQ(p.Controller->setComponentState(&s2), kResultOk);
        SStream saved;
        p.Component->getState(&saved);
        for (int i = 0; i < 14; i++) {
            double v;
            std::memcpy(&v, saved.Bytes.data() + 8 + 8 * i, 8);
            EXPECT_EQ(v, preset.Values[i]) << preset.Name << " " << i;
            EXPECT_EQ(p.Controller->getParamNormalized(i), preset.Values[i]);
        }
        String128 shown{};
        p.Controller->getParamStringByValue(15, p.Controller->getParamNormalized(15), shown);
        EXPECT_EQ(Text(shown), preset.Name);
    }
}

TEST(Vst3, StateRoundTripsAndACorruptOneChangesNothing) {
    SPlugin a, b;
    SChanges changes;
    changes.Add(KestrelRoomWidth, 0, 0.75);
    changes.Add(KestrelFeedback, 0, 0.25);
    float none = 0;
    a.Process(&none, &none, 0, &changes);
    SStream saved;
    ASSERT_EQ(a.Component->getState(&saved), kResultOk);
    ASSERT_EQ(saved.Bytes.size(), 8u + 8 * 14 + 16) << "the block, then the trailer";
    EXPECT_EQ(std::memcmp(saved.Bytes.data(), "46HP", 4), 0) << "'PH64', little-endian";
    SStream in(saved.Bytes), again(saved.Bytes);
    ASSERT_EQ(b.Component->setState(&in), kResultOk); // five bytes a read
    SStream copy;
    b.Component->getState(&copy);
    EXPECT_TRUE(copy.Bytes == saved.Bytes);
    ASSERT_EQ(b.Controller->setComponentState(&again), kResultOk);
    EXPECT_EQ(b.Controller->getParamNormalized(KestrelRoomWidth), 0.75);
    EXPECT_EQ(b.Controller->getParamNormalized(KestrelFeedback), 0.25);
    // Short, foreign and empty streams are refused; nothing changes.
    std::vector<std::vector<unsigned char>> bad = {
        std::vector<unsigned char>(saved.Bytes.begin(), saved.Bytes.end() - 1),
        std::vector<unsigned char>(saved.Bytes.size(), 0x41),
        {}};
    for (const auto& bytes : bad) {
        SStream s1(bytes), s2(bytes);
        EXPECT_EQ(b.Component->setState(&s1), kResultFalse);
        EXPECT_EQ(b.Controller->setComponentState(&s2), kResultFalse);
    }
    SStream after;
    b.Component->getState(&after);
    EXPECT_TRUE(after.Bytes == saved.Bytes);
    EXPECT_EQ(b.Controller->getParamNormalized(KestrelRoomWidth), 0.75);
    // A value the host set but never processed: the controller's own state keeps it,
    // and a reload (component state, then the controller's) brings it back.
    a.Controller->setParamNormalized(KestrelGain, 0.125);
    SStream own, stale(saved.Bytes);
    ASSERT_EQ(a.Controller->getState(&own), kResultOk);
    SStream ownIn(own.Bytes), empty;
    b.Controller->setComponentState(&stale);
    ASSERT_EQ(b.Controller->setState(&ownIn), kResultOk);
    EXPECT_EQ(b.Controller->getParamNormalized(KestrelGain), 0.125);
    EXPECT_EQ(b.Controller->setState(&empty), kResultOk) << "an older session's empty state";
    // Only what was set on the controller: a value the processor took and the controller
    // never heard of (hosts that tell it late) is stale there, and the processor's wins.
    SPlugin c;
    SStream fresh(saved.Bytes), unmarked;
    c.Controller->setComponentState(&fresh); // Room Width 0.75
    c.Controller->getState(&unmarked);
    std::vector<unsigned char> newer = saved.Bytes; // the processor's later state: 0.25
    const double later = 0.25;
    std::memcpy(newer.data() + 8 + 8 * KestrelRoomWidth, &later, 8);
    SStream newerIn(newer), newerAgain(newer), unmarkedIn(unmarked.Bytes);
    c.Controller->setComponentState(&newerIn);
    ASSERT_EQ(c.Controller->setState(&unmarkedIn), kResultOk);
    EXPECT_EQ(c.Controller->getParamNormalized(KestrelRoomWidth), 0.25) << "not the stale 0.75";
    a.Controller->setComponentState(&newerAgain);
    a.Controller->setParamNormalized(KestrelRoomWidth, 0.5); // the host's own: marked
    SStream marked;
    a.Controller->getState(&marked);
    SStream markedIn(marked.Bytes);
    ASSERT_EQ(c.Controller->setState(&markedIn), kResultOk);
    EXPECT_EQ(c.Controller->getParamNormalized(KestrelRoomWidth), 0.5);
    // A program's values, echoed back by the host unchanged, are not the host's own.
    SStream stale2(saved.Bytes), echoed;
    a.Controller->setComponentState(&stale2);
    a.Controller->setParamNormalized(15, 1.0 / 17); // the first factory preset
    a.Controller->setParamNormalized(KestrelRoomWidth,
                                     a.Controller->getParamNormalized(KestrelRoomWidth));
    a.Controller->getState(&echoed);
    SStream echoedIn(echoed.Bytes), newerThird(newer);
    c.Controller->setComponentState(&newerThird);
    ASSERT_EQ(c.Controller->setState(&echoedIn), kResultOk);
    EXPECT_EQ(c.Controller->getParamNormalized(KestrelRoomWidth), 0.25) << "the processor's";
}

TEST(Vst3, ParametersAndTheirTextsRoundTrip) {
    SPlugin p(48000); // the controller's texts follow the processor's rate
    ASSERT_EQ(p.Controller->getParameterCount(), 16);
    ParameterInfo info{};
    ASSERT_EQ(p.Controller->getParameterInfo(8, info), kResultOk);
    EXPECT_EQ(Text(info.title), "Room Width");
    EXPECT_EQ(Text(info.shortTitle), "Width");
    EXPECT_EQ(Text(info.units), "m");
    EXPECT_EQ(info.id, 8u);
    EXPECT_TRUE(info.flags & kCanAutomate);
    p.Controller->getParameterInfo(13, info);
    EXPECT_EQ(info.defaultNormalizedValue, 0.7);
    ASSERT_EQ(p.Controller->getParameterInfo(14, info), kResultOk); // the host's bypass
    EXPECT_EQ(info.flags, kCanAutomate | kIsBypass);
    EXPECT_EQ(info.stepCount, 1);
    EXPECT_EQ(info.id, 14u);
    const struct {
        int Id;
        double Value;
        const char* Text;
    } cases[] = {{KestrelRoomWidth, 0.5, "20m"},
                 {KestrelSrcLeftX, 0.29, "28%"},
                 {KestrelGain, 0.5, "-10.00dB"},
                 {KestrelCutoff, 1.0, "12000Hz"}};
    for (const auto& c : cases) {
        String128 text{};
        ASSERT_EQ(p.Controller->getParamStringByValue(c.Id, c.Value, text), kResultOk);
        EXPECT_EQ(Text(text), c.Text);
    }
    // Every text read back gives a value whose text is the same, at many values.
    for (int id = 0; id < 16; id++)
        for (double v = 0; v <= 1.0; v += 0.0625 + 0.001 * id) {
            String128 text{}, again{};
            p.Controller->getParamStringByValue(id, v, text);
            ParamValue back = -1;
            ASSERT_EQ(p.Controller->getParamValueByString(id, text, back), kResultOk)
                << id << " " << Text(text);
            p.Controller->getParamStringByValue(id, back, again);
            ASSERT_EQ(Text(again), Text(text)) << "parameter " << id << " at " << v;
        }
    String128 junk = {u'x', u'y', 0};
    ParamValue v = 0;
    EXPECT_EQ(p.Controller->getParamValueByString(8, junk, v), kResultFalse);
}

namespace {

// Serves the view as a host's run loop does: its descriptor when readable, its timer.
void Serve(Display* x, SRunLoop& loop, int rounds = 6) {
    for (int r = 0; r < rounds; r++) {
        XSync(x, False);
        for (auto [handler, fd] : std::map<Linux::IEventHandler*, int>(loop.Handlers)) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) handler->onFDIsSet(fd);
        }
        for (auto [timer, ms] : std::map<Linux::ITimerHandler*, Linux::TimerInterval>(loop.Timers))
            timer->onTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XSync(x, False);
}

} // namespace

TEST(Vst3, TheEditorInAnX11WindowIsServedByTheRunLoopAndADragIsAnEdit) {
    Display* x = OpenTestDisplay();
    REQUIRE_TEST_DISPLAY(x);
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 430, 200, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);
    SHandler handler;
    SFrame frame;
    std::vector<uint32_t> screen;
    {
        SPlugin p;
        p.Controller->setComponentHandler(&handler);
        IPlugView* view = p.Controller->createView("editor");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
        EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
        ViewRect size{};
        view->getSize(&size);
        EXPECT_EQ(size.right - size.left, 430);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(window), "X11EmbedWindowID"), kResultOk);
        EXPECT_EQ(frame.Loop.Handlers.size(), 1u);
        EXPECT_EQ(frame.Loop.Timers.size(), 1u);
        // XEmbed's info is on the child as attached returns.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(x, window, &root, &parent, &children, &count);
        ASSERT_EQ(count, 1u);
        const Window child = children[0];
        XFree(children);
        EXPECT_EQ(XEmbedFlags(x, child) & 1, 1) << "XEmbed's info, mapped";
        Serve(x, frame.Loop);
        screen = ScreenPixels(x, window, 430, 200);
        // The Feedback knob, dragged with the real pointer.
        DragUp(x, 264 + 16, 158 + 19, 4, 6, [&](int rounds) { Serve(x, frame.Loop, rounds); });
        ASSERT_GE(handler.Edits.size(), 3u);
        EXPECT_EQ(handler.Edits.front(), "begin 11");
        EXPECT_EQ(handler.Edits[1], "perform 11");
        EXPECT_EQ(handler.Edits.back(), "end 11");
        EXPECT_GT(p.Controller->getParamNormalized(KestrelFeedback), 0.5);
        SStream saved; // with no block between, the processor's state has the drag's value
        p.Component->getState(&saved);
        double feedback = 0;
        std::memcpy(&feedback, saved.Bytes.data() + 8 + 8 * KestrelFeedback, 8);
        EXPECT_EQ(feedback, p.Controller->getParamNormalized(KestrelFeedback));
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_TRUE(frame.Loop.Handlers.empty() && frame.Loop.Timers.empty())
            << "everything registered is unregistered";
        view->setFrame(nullptr);
        EXPECT_EQ(view->release(), 0u);
        p.Controller->setComponentHandler(nullptr);
    }
    EXPECT_EQ(handler.Count, 1u);
    EXPECT_EQ(frame.Count, 1u);
    EXPECT_EQ(frame.Loop.Count, 1u);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
    // What the screen showed is what a headless editor of the same values draws (at the
    // processor's rate, which the controller heard of, for the late view).
    EXPECT_EQ(DifferingFromHeadless(screen, 44100), 0);
}

// Hosts built on the SDK's helpers connect the halves or refuse the plug-in; others
// connect after the setup, in the other order, or never. The controller's texts follow
// the processor's rate whenever they are connected, and the default otherwise.
TEST(Vst3, TheHalvesConnectInEitherOrderAndTheRateTravels) {
    auto cutoff = [](SPlugin& p) {
        String128 text{};
        p.Controller->getParamStringByValue(KestrelCutoff, 1.0, text);
        return Text(text);
    };
    {
        SPlugin p(96000); // connected before the setup
        EXPECT_EQ(cutoff(p), "24000Hz");
    }
    {
        SPlugin p(32000, 512, false);
        EXPECT_EQ(cutoff(p), "11025Hz") << "not connected: the default rate";
        p.Points[0] = PointOf(p.Component), p.Points[1] = PointOf(p.Controller);
        ASSERT_TRUE(p.Points[0] && p.Points[1]);
        EXPECT_EQ(p.Points[1]->connect(p.Points[0]), kResultTrue); // the controller first
        EXPECT_EQ(p.Points[0]->connect(p.Points[1]), kResultTrue);
        EXPECT_EQ(cutoff(p), "8000Hz") << "told on connecting, after the setup";
        EXPECT_NE(p.Points[0]->disconnect(p.Points[0]), kResultTrue) << "not its peer";
        EXPECT_EQ(p.Points[0]->disconnect(p.Points[1]), kResultTrue);
        EXPECT_NE(p.Points[0]->disconnect(p.Points[1]), kResultTrue) << "already disconnected";
        ProcessSetup setup{kRealtime, kSample32, 512, 96000.0};
        p.Component->setActive(0);
        p.Processor->setupProcessing(setup); // no peer now: nobody to tell
        EXPECT_EQ(cutoff(p), "8000Hz");
        EXPECT_EQ(p.Points[0]->connect(p.Points[1]), kResultTrue) << "connected again";
        EXPECT_EQ(cutoff(p), "24000Hz");
    }
}

// A host that takes the view away from inside the plug-in's own timer callback: the
// desktop's new resolution makes the view ask for a new size, and this host answers by
// removing the view. The timer and the handler go from inside their own callback;
// nothing of the closed editor is touched after, and nothing stays registered.
TEST(Vst3, AViewRemovedFromInsideItsOwnTimerCallback) {
    Display* x = OpenTestDisplay();
    REQUIRE_TEST_DISPLAY(x);
    unsetenv("KESTREL_UI_SCALE");
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 860, 400, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);
    struct SClosing : SFrame {
        tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override {
            Resized.push_back(*rect);
            return view->removed();
        }
    } frame;
    {
        SPlugin p;
        IPlugView* view = p.Controller->createView("editor");
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(window), "X11EmbedWindowID"), kResultOk);
        const Atom resources = XInternAtom(x, "RESOURCE_MANAGER", False);
        const char text[] = "Xft.dpi:\t192\n";
        XChangeProperty(x, DefaultRootWindow(x), resources, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), sizeof text - 1);
        for (int i = 0; i < 14 && frame.Resized.empty(); i++) // a look a second
            Serve(x, frame.Loop, 10);
        XDeleteProperty(x, DefaultRootWindow(x), resources);
        EXPECT_EQ(frame.Resized.size(), 1u);
        EXPECT_TRUE(frame.Loop.Timers.empty() && frame.Loop.Handlers.empty());
        Serve(x, frame.Loop, 2);
        view->setFrame(nullptr);
        view->release();
    }
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}

// One conversion for every text a VST 3 field carries: characters beyond ASCII whole,
// a field too short cut between characters (never inside a surrogate pair), bad bytes
// replaced, and back again.
TEST(Vst3Text, Utf16FieldsHoldWholeCharacters) {
    const struct {
        const char* From;
        size_t Capacity, Characters;
        std::u16string Want;
    } cases[] = {
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         128, size_t(-1), u"Gr\u00F6\u00DFe"},
        {"\xF0\x9D\x84\x9Ex", 128, size_t(-1), u"\U0001D11Ex"},
        {"ab\xF0\x9D\x84\x9E", 4, size_t(-1), u"ab"}, // the pair would not fit
        {"Room Width", 128, 7, u"Room Wi"},           // the VST 2 names' limit
        {"Room Width", 5, size_t(-1), u"Room"},
        {"a\xFF"
         "b",
         128, size_t(-1), u"a\uFFFDb"},
    };
    for (const auto& c : cases) {
        char16 field[129]; // one past the largest field, to see nothing is written there
        std::fill(std::begin(field), std::end(field), char16(0x55AA));
        KestrelVst3::ToUtf16(field, c.Capacity, c.From, c.Characters);
        EXPECT_EQ(std::u16string(field), c.Want) << c.From;
        EXPECT_EQ(field[c.Capacity], char16(0x55AA)) << "nothing past the field";
    }
    const char16 back[] = u"-3.5dB \u00B0 \U0001D11E";
    EXPECT_EQ(KestrelVst3::FromUtf16(back, 128), "-3.5dB \xC2\xB0 \xF0\x9D\x84\x9E");
    const char16 lone[] = {u'a', char16(0xD800), u'b', 0};
    EXPECT_EQ(KestrelVst3::FromUtf16(lone, 128), "a\xEF\xBF\xBD"
                                                 "b");
}
