// The plug-in as a host sees it: loaded from build/BMKestrel.so, driven through the
// exported entry point and the dispatcher only.
#include "reverb/Kestrel.h"
#include "support/FakeHost.h"
#include "support/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A buffer with guard bytes on both sides, to catch a write past the interface's size.
struct SGuarded {
    // Sixteen guard bytes of '#' sit on each side of the text region, so a size of 8 takes 40
    // bytes: guards at 0–15 and 24–39, text at 16–23.
    explicit SGuarded(size_t size) : Size(size), Bytes(size + 32, '#') {}
    char* Text() { return Bytes.data() + 16; }
    // Any changed guard byte means the call wrote before the text or past its `Size` bytes.
    bool Intact() const {
        for (size_t i = 0; i < 16; i++)
            if (Bytes[i] != '#' || Bytes[16 + Size + i] != '#') return false;
        return true;
    }
    size_t Size;
    std::vector<char> Bytes;
};

// Sends `opcode` with a guarded buffer of `size` bytes, hands back the dispatcher's result through
// `answer` if given, checks both guards, and returns the text up to its first NUL. strnlen stops
// at `size`, so a reply that fills every byte without a terminator still reads as at most `size`
// characters.
std::string Text(CPluginHost& host, AEffect* e, VstInt32 opcode, VstInt32 index, size_t size,
                 VstIntPtr* answer = nullptr) {
    SGuarded buffer(size);
    // Starting empty makes an opcode that writes nothing come back as "".
    buffer.Text()[0] = 0;
    const VstIntPtr result = host.Dispatch(e, opcode, index, 0, buffer.Text());
    if (answer) *answer = result;
    EXPECT_TRUE(buffer.Intact()) << "opcode " << opcode << " wrote outside its " << size
                                 << " bytes";
    return std::string(buffer.Text(), strnlen(buffer.Text(), size));
}

// Each test gets one open instance. TearDown closes it only while `Effect` is non-null, so a test
// that closes it itself must clear the pointer or open a new one.
class Plugin : public ::testing::Test {
protected:
    void SetUp() override {
        Effect = Host.Open();
        // If Open fails the test stops here; TearDown then sees nullptr and closes nothing.
        ASSERT_NE(Effect, nullptr);
    }
    void TearDown() override {
        if (Effect) Host.Close(Effect);
    }
    CPluginHost Host;
    AEffect* Effect = nullptr;
};

} // namespace

TEST_F(Plugin, TheEffectRecord) {
    EXPECT_EQ(Effect->magic, CCONST('V', 's', 't', 'P'));
    EXPECT_EQ(Effect->uniqueID, CCONST('B', 'M', 'K', 'S'));
    EXPECT_EQ(Effect->flags, 0x1011);
    EXPECT_EQ(Effect->numParams, 14);
    EXPECT_EQ(Effect->numPrograms, 0);
    EXPECT_EQ(Effect->numInputs, 2);
    EXPECT_EQ(Effect->numOutputs, 2);
    int major = 0, minor = 0, patch = 0; // a byte a part, as hosts show it (0x010200: 1.2.0)
    ASSERT_EQ(std::sscanf(KESTREL_VERSION, "%d.%d.%d", &major, &minor, &patch), 3);
    EXPECT_EQ(Effect->version, major << 16 | minor << 8 | patch) << KESTREL_VERSION;
    EXPECT_EQ(Effect->ioRatio, 1.0f);
    // The reserved bytes at the end of the record must all be zero.
    for (char c : Effect->future)
        EXPECT_EQ(c, 0);
    // Both exported entry names must be found, and each must give a record of its own with the
    // same unique ID.
    for (const char* name : {"MAIN", "main"}) {
        auto entry = reinterpret_cast<CPluginHost::Entry>(Host.Symbol(name));
        ASSERT_NE(entry, nullptr) << name;
        AEffect* other = Host.Open(entry);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->uniqueID, CCONST('B', 'M', 'K', 'S'));
        EXPECT_NE(other, Effect);
        Host.Close(other);
    }
}

TEST_F(Plugin, StringsAreCutToTheInterfaceSizes) {
    // Every buffer here has the interface's size, so each short name and display has to fit in 8
    // bytes with its terminator. An index past the 14 parameters gives an empty name.
    EXPECT_EQ(Text(Host, Effect, effGetParamName, 8, 8), "Width");
    EXPECT_EQ(Text(Host, Effect, effGetParamName, 0, 8), "SrcL X");
    EXPECT_EQ(Text(Host, Effect, effGetParamName, 1, 8), "SrcL Y");
    EXPECT_EQ(Text(Host, Effect, effGetParamName, 13, 8), "Gain");
    EXPECT_EQ(Text(Host, Effect, effGetParamName, 99, 8), "");
    EXPECT_EQ(Text(Host, Effect, effGetParamLabel, 3, 8), "");
    EXPECT_EQ(Text(Host, Effect, effGetParamDisplay, 8, 8), "10m");
    EXPECT_EQ(Text(Host, Effect, effGetParamDisplay, 12, 8), "11025Hz");
    EXPECT_EQ(Text(Host, Effect, effGetParamDisplay, 13, 8), "2.00dB");
    EXPECT_EQ(Text(Host, Effect, effGetParamDisplay, 0, 8), "20%");
    VstIntPtr answer = -1;
    EXPECT_EQ(Text(Host, Effect, effGetVendorString, 0, 64, &answer), "Brightmoor");
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Text(Host, Effect, effGetProductString, 0, 64, &answer), "BM Kestrel");
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Text(Host, Effect, effGetEffectName, 0, 32, &answer), "BM Kestrel");
    EXPECT_EQ(answer, 1);
    // With no programs, both program-name opcodes write an empty name; the indexed one still
    // answers 1.
    EXPECT_EQ(Text(Host, Effect, effGetProgramName, 0, 24), "");
    EXPECT_EQ(Text(Host, Effect, effGetProgramNameIndexed, 0, 24, &answer), "");
    EXPECT_EQ(answer, 1);
    // A program name longer than the interface allows is read only as far as 24 bytes.
    char longName[64];
    std::memset(longName, 'x', sizeof longName);
    // No result is checked: the call only has to return on a 64-byte buffer that has no
    // terminator.
    Host.Dispatch(Effect, effSetProgramName, 0, 0, longName);
}

TEST_F(Plugin, OpcodeAnswers) {
    EXPECT_EQ(Host.Dispatch(Effect, effIdentify), CCONST('N', 'v', 'E', 'f'));
    EXPECT_EQ(Host.Dispatch(Effect, effGetVstVersion), 2400);
    EXPECT_EQ(Host.Dispatch(Effect, effGetPlugCategory), 0);
    EXPECT_EQ(Host.Dispatch(Effect, effGetProgram), 0);
    // The request for program 3 is ignored and the program stays at 0.
    Host.Dispatch(Effect, effSetProgram, 0, 3);
    EXPECT_EQ(Host.Dispatch(Effect, effGetProgram), 0);
    char canDo[] = "receiveVstMidiEvent";
    EXPECT_EQ(Host.Dispatch(Effect, effCanDo, 0, 0, canDo), 0);
    // The defaults' tail at 44.1 kHz: the early part, the network's read-back, then the 77
    // passes through its lines that its loop gain takes to fall 90 dB.
    EXPECT_EQ(Host.Dispatch(Effect, effGetTailSize), 59825);
    // The state is offered as no chunk at all, and a bank load without a chunk-info record is
    // refused.
    EXPECT_EQ(Host.Dispatch(Effect, effGetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(Host.Dispatch(Effect, effBeginSetProgram), 1);
    EXPECT_EQ(Host.Dispatch(Effect, effEndSetProgram), 1);
    EXPECT_EQ(Host.Dispatch(Effect, effBeginLoadBank, 0, 0, nullptr), 0);
    VstPatchChunkInfo info{};
    EXPECT_EQ(Host.Dispatch(Effect, effBeginLoadBank, 0, 0, &info), 1);
    // An opcode the plug-in does not know answers 0.
    EXPECT_EQ(Host.Dispatch(Effect, 200), 0);
    ERect* rect = nullptr;
    // The dispatcher stores a pointer to its own rectangle in `rect`: 430 by 200 at scale 1.
    EXPECT_EQ(Host.Dispatch(Effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 200);
    EXPECT_EQ(rect->right, 430);
    // The rate travels as the float argument, the block size as the value.
    EXPECT_EQ(Host.Dispatch(Effect, effSetBlockSizeAndSampleRate, 0, 64, nullptr, 48000.0f), 0);
    // The cutoff's top is a quarter of the rate: 44100 / 4 = 11025 before, 48000 / 4 = 12000
    // after.
    EXPECT_EQ(Text(Host, Effect, effGetParamDisplay, 12, 8), "12000Hz");
    // No host was asked for MIDI: the reverb is no synth and receives none.
    for (const SHostCall& call : Host.Calls)
        EXPECT_NE(call.Opcode, audioMasterWantMidi);
}

TEST_F(Plugin, HostsAreToldEveryParameterAutomatesAndItsFullName) {
    // The loop runs one index past each end, so -1 and 14 must answer 0.
    for (int index = -1; index <= 14; index++)
        EXPECT_EQ(Host.Dispatch(Effect, effCanBeAutomated, index), index >= 0 && index < 14)
            << index;
    VstParameterProperties properties;
    // Filling with 0x55 means the string checks pass only if the plug-in wrote both labels with
    // their terminators, and the flags check passes only if it cleared the flags.
    std::memset(&properties, 0x55, sizeof properties);
    ASSERT_EQ(Host.Dispatch(Effect, effGetParameterProperties, 1, 0, &properties), 1);
    EXPECT_STREQ(properties.label, "Src Left Y");
    EXPECT_STREQ(properties.shortLabel, "SrcL Y");
    EXPECT_EQ(properties.flags, 0);
    // Properties for an index past the last parameter are refused.
    EXPECT_EQ(Host.Dispatch(Effect, effGetParameterProperties, 14, 0, &properties), 0);
}

TEST_F(Plugin, ParametersRoundTripAndAreLimited) {
    Effect->setParameter(Effect, 8, 0.5f);
    EXPECT_EQ(Effect->getParameter(Effect, 8), 0.5f);
    // The width's display at 0.5 reads 20m, against 10m at its default.
    EXPECT_EQ(Text(Host, Effect, effGetParamDisplay, 8, 8), "20m");
    Effect->setParameter(Effect, 8, 2.0f);
    EXPECT_EQ(Effect->getParameter(Effect, 8), 1.0f);
    // NaN is ignored: the value stays at 1, which the clamped 2.0 left behind.
    Effect->setParameter(Effect, 8, NAN);
    EXPECT_EQ(Effect->getParameter(Effect, 8), 1.0f);
    Effect->setParameter(Effect, 30, 0.5f);
    // An unknown index reads as 0 after a write to it.
    EXPECT_EQ(Effect->getParameter(Effect, 30), 0.0f);
}

// Outputs start at 9, so any sample the plug-in leaves unwritten fails the comparison.
TEST_F(Plugin, ProcessingEqualsTheMachineItself) {
    // The same machine built directly, with the same rate and block size.
    CFakeHost fake;
    fake.SampleRate = Host.SampleRate;
    fake.BlockSamples = Host.BlockSize;
    CKestrel machine(&fake, nullptr);
    // Two instances are used, so that each stays in step with `machine` through all eight blocks:
    // `Effect` gets the float calls and `twin` the double calls on the same noise.
    AEffect* twin = Host.Open(); // a second instance for the double path
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-1, 1);
    const int frames = 300;
    for (int block = 0; block < 8; block++) {
        std::vector<float> inL(frames), inR(frames), outL(frames, 9), outR(frames, 9);
        std::vector<double> dinL(frames), dinR(frames), doutL(frames), doutR(frames);
        for (int i = 0; i < frames; i++) {
            inL[i] = noise(random);
            inR[i] = noise(random);
            dinL[i] = inL[i];
            dinR[i] = inR[i];
        }
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        Effect->processReplacing(Effect, in, out, frames);
        double* din[2] = {dinL.data(), dinR.data()};
        double* dout[2] = {doutL.data(), doutR.data()};
        twin->processDoubleReplacing(twin, din, dout, frames);

        // Each block is 300 frames, not the 512 the host announced, so the machine is told the
        // size before every Work.
        machine.SetBlockSamples(frames);
        for (int i = 0; i < frames; i++) {
            machine.Ports[0]->AudioBuffer->Left[i] = dinL[i];
            machine.Ports[0]->AudioBuffer->Right[i] = dinR[i];
        }
        machine.Work();
        for (int i = 0; i < frames; i++) {
            const double l = machine.Ports[1]->AudioBuffer->Left[i];
            const double r = machine.Ports[1]->AudioBuffer->Right[i];
            // The float path must equal the double result rounded to float, and the double path
            // must match it exactly.
            ASSERT_EQ(outL[i], static_cast<float>(l)) << block << " " << i;
            ASSERT_EQ(outR[i], static_cast<float>(r)) << block << " " << i;
            ASSERT_EQ(doutL[i], l);
            ASSERT_EQ(doutR[i], r);
        }
    }
    // Only the twin is closed here; TearDown closes `Effect`.
    Host.Close(twin);
}

TEST_F(Plugin, ABlockLargerThanAnnouncedRunsInPieces) {
    std::vector<float> inL(4096, 0.0f), inR(4096, 0.0f), outL(4096, 9), outR(4096, 9);
    inL[0] = 1.0f;
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    // The impulse at sample 0 must come out after the pieces are joined: 0.333 at frame 644 and
    // nothing at frame 0.
    Effect->processReplacing(Effect, in, out, 4096); // announced 512
    EXPECT_EQ(outL[644], 0.333f);
    EXPECT_EQ(outL[0], 0.0f);
    Effect->processReplacing(Effect, in, out, 0);
    Effect->processReplacing(Effect, in, out, -5);
    // Calls for zero or negative frames leave the output as the 4096-frame call wrote it.
    EXPECT_EQ(outL[644], 0.333f) << "nothing written for no frames";
}

TEST_F(Plugin, InstancesShareOneCore) {
    // Only the leading int and six pointers of the exported core object are read; the test relies
    // on the core beginning with that layout.
    struct SCoreView {
        int Features;
        void* Pictures[6];
    };
    // The `Core` symbol is a pointer to the shared core pointer, not the core itself.
    auto** core = static_cast<SCoreView**>(Host.Symbol("Core"));
    ASSERT_NE(core, nullptr);
    ASSERT_NE(*core, nullptr);
    SCoreView* first = *core;
    const SCoreView before = **core;
    AEffect* second = Host.Open();
    EXPECT_EQ(*core, first);
    const SCoreView after = **core;
    // A second instance neither replaces the core nor reloads its pictures.
    EXPECT_EQ(std::memcmp(before.Pictures, after.Pictures, sizeof before.Pictures), 0);
    Host.Close(second);
    Host.Close(Effect);
    // Cleared so that TearDown does not close the instance a second time.
    Effect = nullptr;
    EXPECT_NE(*core, nullptr) << "the core outlives every instance";
    Effect = Host.Open();
    // After every instance has closed, the next one finds the same pictures. This reopened
    // instance is the one TearDown closes.
    EXPECT_EQ(std::memcmp(before.Pictures, (**core).Pictures, sizeof before.Pictures), 0);
}

TEST_F(Plugin, NoteEventsAreDroppedByTheReverb) {
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    // A note-on for note 60 at velocity 100.
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    // A list with one note, a null list and an empty list are all accepted with 1.
    EXPECT_EQ(Host.Dispatch(Effect, effProcessEvents, 0, 0, &events), 1);
    EXPECT_EQ(Host.Dispatch(Effect, effProcessEvents, 0, 0, nullptr), 1);
    events.numEvents = 0;
    EXPECT_EQ(Host.Dispatch(Effect, effProcessEvents, 0, 0, &events), 1);
}

// Before its engine runs, a host may answer the rate with 0 and set none: the texts then
// use the rate a shell assumes, never "0Hz"; a rate past the machine's limit shows what
// the audio runs at.
TEST(PluginTexts, BeforeAHostNamesARateAndPastTheLimit) {
    CPluginHost host;
    host.SampleRate = 0;
    // Main is called directly and effOpen is sent by hand, so the plug-in meets the rate of 0
    // before any other setup.
    AEffect* e = host.Main(CPluginHost::Callback);
    ASSERT_NE(e, nullptr);
    host.Dispatch(e, effOpen);
    e->setParameter(e, KestrelCutoff, 1.0f);
    // With no rate from the host, the display uses 44100: a quarter of it is 11025Hz.
    EXPECT_EQ(Text(host, e, effGetParamDisplay, KestrelCutoff, 8), "11025Hz");
    host.Dispatch(e, effSetSampleRate, 0, 0, nullptr, 1e7f);
    // A rate of 10 MHz is held at 1536 kHz; a quarter of it, "384000Hz", loses its last letter to
    // fit 8 bytes with its terminator.
    EXPECT_EQ(Text(host, e, effGetParamDisplay, KestrelCutoff, 8), "384000H")
        << "1536 kHz, the machine's limit, cut to the field";
    host.Dispatch(e, effClose);
}
