// The LV2 bundle as LV2 hosts and tools see it: the schemas, lilv's reading of it, a
// render through lv2apply against the VST build's, run() with odd block sizes, and the
// editor embedded in jalv.
#include <gtest/gtest.h>

#include "plugin/FactoryPresets.h"
#include "support/HeadlessEditor.h"
#include "support/Lv2Schemas.h"
#include "support/PointerDrag.h"
#include "support/Shell.h"
#include "support/TestDisplay.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// LV2_PATH holding our bundle and LV2's schema bundles, and no other plug-in.
std::string Lv2Path() {
    // Built once per process and shared by every test that asks: a fresh temporary folder holding
    // one symlink per bundle, so hosts pointed at it see the schema bundles and our bundle and
    // nothing else installed on the machine.
    static const std::string path = [] {
        char pattern[] = "/tmp/kestrel-lv2-XXXXXX";
        const std::string folder = mkdtemp(pattern);
        std::vector<std::string> bundles = Lv2SchemaBundles();
        bundles.push_back(KESTREL_LV2_BUNDLE);
        for (const std::string& bundle : bundles) {
            // The link keeps the bundle's own folder name: for a bundle path ending in
            // "/BMKestrel.lv2", substr from the last '/' gives "/BMKestrel.lv2", which is appended
            // to the folder.
            const std::string link = folder + bundle.substr(bundle.rfind('/'));
            EXPECT_EQ(symlink(bundle.c_str(), link.c_str()), 0) << link;
        }
        return folder;
    }();
    return path;
}

// Names carry the process id, so two test processes running at once write to different files.
std::string Temp(const std::string& name) {
    return "/tmp/kestrel-lv2-" + std::to_string(getpid()) + "-" + name;
}

// A stereo float WAV of noise after 256 silent frames.
void WriteInput(const std::string& path) {
    // A fixed seed gives the same noise on every run, so the LV2 and VST renders compare the same
    // input each time.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    // 6000 interleaved stereo frames; the first 256 frames (512 floats) are left at zero.
    std::vector<float> data(2 * 6000, 0.0f);
    for (size_t i = 2 * 256; i < data.size(); i++)
        data[i] = u(random);
    auto put32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<char*>(&v), 4); };
    auto put16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    // 12000 floats of 4 bytes each give 48000 data bytes.
    const uint32_t bytes = static_cast<uint32_t>(data.size() * 4);
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk
    // with its header, 8 of the data header, then the samples, hence 36 + bytes.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 3); // IEEE float
    put16(out, 2);
    put32(out, 44100);
    // Byte rate: 44100 frames a second times 2 channels times 4 bytes.
    put32(out, 44100 * 8);
    // Block align: one frame of 2 channels of 4-byte floats is 8 bytes; the next field gives 32
    // bits per sample.
    put16(out, 8);
    put16(out, 32);
    out.write("data", 4);
    put32(out, bytes);
    out.write(reinterpret_cast<const char*>(data.data()), bytes);
}

// A sanitizer build's binaries load only into programs built with the same runtime:
// third-party hosts cannot load them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_IN_THIRD_PARTY_HOSTS()                                                                \
    GTEST_SKIP() << "a sanitizer build loads into our own hosts only"
#else
// Empty in other builds, so the tests that use it run.
#define SKIP_IN_THIRD_PARTY_HOSTS()
#endif

} // namespace

// Indexed 0 to 13 like the control ports, which sit at port indices 4 to 17 after the four audio
// ports.
const char* const PortNames[14] = {"Src Left X", "Src Left Y",  "Src Right X", "Src Right Y",
                                   "Dst Left X", "Dst Left Y",  "Dst Right X", "Dst Right Y",
                                   "Room Width", "Room Height", "Wall Absorb", "Feedback",
                                   "Cutoff",     "Gain"};

// "Src Left X" is port symbol "src_left_x".
std::string PortSymbol(int i) {
    // Spaces become underscores and letters lower case, so "Room Width" gives "room_width"; the
    // tests compare these with the symbols in the bundle and in the presets.
    std::string symbol = PortNames[i];
    for (char& c : symbol)
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(c));
    return symbol;
}

TEST(Lv2Bundle, TheSchemasFindNoFault) {
    std::string schemas;
    for (const std::string& bundle : Lv2SchemaBundles())
        schemas += bundle + "/*.ttl ";
    // sord_validate gets the schemas' Turtle files together with our bundle's and its presets', so
    // every class and property our files use is checked against its definition.
    const SShellResult r = RunShell("sord_validate " + schemas + std::string(KESTREL_LV2_BUNDLE) +
                                    "/*.ttl " + std::string(KESTREL_LV2_BUNDLE) + "/presets/*.ttl");
    EXPECT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find("Found 0 errors"), std::string::npos) << r.Output;
    // "arning" matches both "Warning" and "warning", so a warning of either case fails the test.
    EXPECT_EQ(r.Output.find("arning"), std::string::npos) << r.Output;
}

TEST(Lv2Bundle, LilvReadsNineteenPortsWithNamesRangesAndDefaults) {
    const SShellResult r = RunShell("LV2_PATH=" + Lv2Path() + " lv2info urn:brightmoor:kestrel");
    ASSERT_EQ(r.Exit, 0) << r.Output;
    // No "Port 19:" means the ports run from 0 to 18: four audio ports, fourteen controls and the
    // bypass port.
    EXPECT_EQ(r.Output.find("Port 19:"), std::string::npos) << r.Output;
    // The host's bypass switch, last so that sessions' port indices stay.
    EXPECT_NE(r.Output.find("lv2core#InputPort\n"
                            "\t\tSymbol:      enabled\n\t\tName:        Enabled\n"
                            "\t\tDesignation: http://lv2plug.in/ns/lv2core#enabled\n"),
              std::string::npos)
        << r.Output;
    EXPECT_NE(r.Output.find("Has latency:       no"), std::string::npos);
    EXPECT_NE(r.Output.find("Reverb Plugin"), std::string::npos);
    // The port defaults, in PortNames' order; %f prints each with six decimals, as in "0.200000".
    const double defaults[] = {0.2, 0.2, 0.8, 0.2, 0.4, 0.8, 0.6,
                               0.8, 0.0, 0.0, 0.5, 0.5, 1.0, 0.7};
    for (int i = 0; i < 14; i++) {
        const char* const* names = PortNames;
        const std::string symbol = PortSymbol(i);
        // lilv lists a port's two types in no fixed order.
        char block[512];
        std::snprintf(block, sizeof block,
                      "\t\tSymbol:      %s\n\t\tName:        %s\n\t\tMinimum:     0.000000\n"
                      "\t\tMaximum:     1.000000\n\t\tDefault:     %f\n",
                      symbol.c_str(), names[i], defaults[i]);
        // Control i is LV2 port i + 4, after the two audio inputs and two audio outputs.
        const size_t port = r.Output.find("Port " + std::to_string(i + 4) + ":\n");
        ASSERT_NE(port, std::string::npos);
        // A port's section runs up to the next blank line; its length keeps the trailing newline
        // so that the block's last line can match.
        const std::string section = r.Output.substr(port, r.Output.find("\n\n", port) - port + 1);
        EXPECT_NE(section.find(block), std::string::npos) << section;
        for (const char* type : {"lv2core#ControlPort\n", "lv2core#InputPort\n"})
            EXPECT_NE(section.find(type), std::string::npos) << section;
    }
}

// Every factory preset: listed by lilv under its name, and its file (as a parser reads
// it) holds the table's fourteen values, as floats, under the ports' symbols, and its bank.
TEST(Lv2Bundle, EveryFactoryPresetIsListedAndHoldsTheTablesValues) {
    const SShellResult listed =
        RunShell("LV2_PATH=" + Lv2Path() + " lv2info urn:brightmoor:kestrel");
    ASSERT_EQ(listed.Exit, 0) << listed.Output;
    for (const SKestrelPreset& p : KestrelPresets) {
        // Spaces on both sides of the name keep one preset's name from matching inside a longer
        // one.
        EXPECT_NE(listed.Output.find(" " + std::string(p.Name) + "\n"), std::string::npos)
            << p.Name;
        const SShellResult r = RunShell("sordi " + std::string(KESTREL_LV2_BUNDLE) + "/presets/" +
                                        KestrelPresetKey(p) + ".ttl");
        ASSERT_EQ(r.Exit, 0) << r.Output;
        // The bank's name becomes the identifier part of its URI: lower case with hyphens for
        // spaces, so a name like "Small Rooms" gives "small-rooms".
        std::string bank = KestrelPresetBanks[p.Bank];
        for (char& c : bank)
            c = c == ' ' ? '-' : static_cast<char>(std::tolower(c));
        EXPECT_NE(r.Output.find("presets#bank> <urn:brightmoor:kestrel#bank-" + bank + ">"),
                  std::string::npos)
            << p.Name;
        // Each port node: its value line, then its symbol line (sordi's order).
        int found = 0;
        // Each match starts a port node; searching from at + 1 steps past the current match to the
        // next one.
        for (size_t at = r.Output.find("presets#value> \""); at != std::string::npos;
             at = r.Output.find("presets#value> \"", at + 1)) {
            // 16 is the length of `presets#value> "`, so the parse starts at the number's first
            // character.
            const float value = std::strtof(r.Output.c_str() + at + 16, nullptr);
            // The symbol line comes after the value line of the same node, so the first symbol
            // found after the value belongs to it; 17 is the length of `lv2core#symbol> "`.
            const size_t symbol = r.Output.find("lv2core#symbol> \"", at) + 17;
            const std::string name = r.Output.substr(symbol, r.Output.find('"', symbol) - symbol);
            for (int i = 0; i < 14; i++) {
                if (name != PortSymbol(i)) continue;
                EXPECT_EQ(value, static_cast<float>(p.Values[i])) << p.Name << " " << name;
                found++;
            }
        }
        // Exactly fourteen matches: a port missing from the file or given twice changes the count.
        EXPECT_EQ(found, 14) << p.Name;
    }
}

TEST(Lv2Bundle, Lv2applyRendersWhatTheVstBuildDoes) {
    SKIP_IN_THIRD_PARTY_HOSTS();
    const std::string in = Temp("in.wav");
    WriteInput(in);
    // lv2apply runs one frame at a time: the VST build gets blocks of one frame too.
    const struct {
        // The same settings written both ways: lv2apply takes port symbols with -c, the VST
        // renderer takes parameter names with --param.
        std::string Lv2, Vst;
    } runs[] = {{"", ""},
                {"-c room_width 0.5 -c feedback 0.9 -c dst_left_x 0.3",
                 "--param 'Room Width=0.5' --param Feedback=0.9 --param 'Dst Left X=0.3'"}};
    // Empty at first, so the first run's check only requires a non-empty render; the second
    // requires the values to have changed the output.
    std::string previous;
    for (const auto& run : runs) {
        const std::string lv2 = Temp("lv2.wav"), vst = Temp("vst.wav");
        const SShellResult a = RunShell("LV2_PATH=" + Lv2Path() + " lv2apply -i " + in + " -o " +
                                        lv2 + " " + run.Lv2 + " urn:brightmoor:kestrel");
        ASSERT_EQ(a.Exit, 0) << a.Output;
        const SShellResult b =
            RunShell(std::string(KESTREL_RENDER) + " --quiet --block 1 --tail 0 " + run.Vst + " " +
                     in + " " + vst);
        ASSERT_EQ(b.Exit, 0) << b.Output;
        // 6000 stereo float frames make 48000 data bytes; more than 40000 means the render was not
        // cut short.
        const std::string rendered = WaveData(Slurp(lv2));
        EXPECT_GT(rendered.size(), 40000u);
        EXPECT_TRUE(rendered == WaveData(Slurp(vst))) << "the LV2 render differs from the VST one";
        // Compared with the previous run's render, so settings that change nothing fail here.
        EXPECT_NE(rendered, previous) << "the values made no difference";
        previous = rendered;
    }
}

namespace {

// The plug-in binary loaded as a host loads it.
struct SPlugin {
    SPlugin() {
        // RTLD_NOW resolves every symbol at load, so a missing one shows up here as a null Library
        // and the test reports dlerror().
        Library = dlopen(KESTREL_LV2_BUNDLE "/BMKestrel_dsp.so", RTLD_NOW | RTLD_LOCAL);
        auto find = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(
            Library ? dlsym(Library, "lv2_descriptor") : nullptr);
        // Index 0 is the bundle's only plug-in; a null Library or symbol leaves Descriptor null,
        // which the test checks before rendering.
        Descriptor = find ? find(0) : nullptr;
    }
    // Renders input (stereo, interleaved) in blocks of n, controls at their defaults
    // but Feedback; with inPlace, each buffer serves as input and output.
    std::vector<float> Render(const std::vector<float>& input, uint32_t n, bool inPlace) {
        // Created fresh at each call, so every Render starts from the same state and the outputs
        // can be compared sample for sample.
        LV2_Handle h = Descriptor->instantiate(Descriptor, 44100, KESTREL_LV2_BUNDLE, nullptr);
        EXPECT_NE(h, nullptr);
        // The port defaults except index 11, Feedback, at 0.9 instead of 0.5.
        float controls[14] = {0.2f, 0.2f, 0.8f, 0.2f, 0.4f, 0.8f, 0.6f,
                              0.8f, 0.0f, 0.0f, 0.5f, 0.9f, 1.0f, 0.7f};
        for (uint32_t i = 0; i < 14; i++)
            Descriptor->connect_port(h, 4 + i, &controls[i]);
        Descriptor->activate(h);
        std::vector<float> l(n), r(n), ol(n), orr(n), output;
        const size_t frames = input.size() / 2;
        // The last block is shorter when n does not divide the frame count: 20000 frames in blocks
        // of 7 give 2857 full blocks and one of 1 frame; in blocks of 8192, two full ones and one
        // of 3616.
        for (size_t at = 0; at < frames; at += n) {
            // m frames are copied and run, so only the valid part of the buffers is used in a
            // short block.
            const uint32_t m = static_cast<uint32_t>(std::min<size_t>(n, frames - at));
            for (uint32_t i = 0; i < m; i++) {
                l[i] = input[2 * (at + i)];
                r[i] = input[2 * (at + i) + 1];
            }
            // Connected late, at every call, as some hosts do.
            Descriptor->connect_port(h, 0, l.data());
            Descriptor->connect_port(h, 1, r.data());
            // In place, the outputs point at the input buffers, so the plug-in must read each
            // sample before it writes over it.
            Descriptor->connect_port(h, 2, inPlace ? l.data() : ol.data());
            Descriptor->connect_port(h, 3, inPlace ? r.data() : orr.data());
            Descriptor->run(h, m);
            // Only the left channel is collected; it is enough to show that block size and buffer
            // sharing leave the samples unchanged.
            const float* left = inPlace ? l.data() : ol.data();
            output.insert(output.end(), left, left + m);
        }
        Descriptor->deactivate(h);
        Descriptor->cleanup(h);
        return output;
    }
    void* Library = nullptr;
    const LV2_Descriptor* Descriptor = nullptr;
};

} // namespace

TEST(Lv2Run, AnyBlockSizeAndASharedBufferGiveTheSameSamples) {
    SPlugin plugin;
    ASSERT_NE(plugin.Descriptor, nullptr) << dlerror();
    EXPECT_STREQ(plugin.Descriptor->URI, "urn:brightmoor:kestrel");
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    // 20000 stereo frames of noise after 256 silent frames, seeded so each run is the same.
    std::vector<float> input(2 * 20000, 0.0f); // silent start: the first crossfade
    for (size_t i = 2 * 256; i < input.size(); i++)
        input[i] = u(random);
    const std::vector<float> reference = plugin.Render(input, 1, false);
    // Blocks of 7 and of 8192 frames must give exactly the samples of one-frame blocks.
    for (uint32_t n : {7u, 8192u})
        EXPECT_EQ(plugin.Render(input, n, false), reference) << n;
    // The largest block again, with each buffer serving as both input and output.
    EXPECT_EQ(plugin.Render(input, 8192, true), reference) << "in place";
    float energy = 0;
    for (float v : reference)
        energy += v * v;
    EXPECT_GT(energy, 1.0f);
}

namespace {

// Walks the window tree depth first from w and returns the first viewable window of exactly width
// by height, or 0 when none exists.
Window FindWindowOfSize(Display* x, Window w, int width, int height) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, w, &a)) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x, w, &root, &parent, &children, &count)) {
        // Children are searched before w is checked, so a nested window of the same size wins over
        // its parent.
        for (unsigned i = 0; i < count && !found; i++)
            found = FindWindowOfSize(x, children[i], width, height);
        if (children) XFree(children);
    }
    // The deepest one: the editor's own window, not the host's socket around it.
    if (!found && a.width == width && a.height == height && a.map_state == IsViewable) found = w;
    return found;
}

// Starts a program in a child process with its stdout and stderr written to log; returns the
// child's pid in the parent.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        // stderr is pointed at the same file only when the log opened, so both streams end up in
        // one file.
        FILE* out = std::freopen(log.c_str(), "w", stdout);
        if (out) dup2(fileno(stdout), 2);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp failed; 127 is the shell's status for a command that could not be
        // run.
        _exit(127);
    }
    return pid;
}

} // namespace

TEST(Lv2Ui, TheEditorInsideJalvTakesADragAndCloses) {
    SKIP_IN_THIRD_PARTY_HOSTS();
    Display* x = OpenTestDisplay();
    REQUIRE_TEST_DISPLAY(x);
    const std::string server = "kestrel" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("LV2_PATH", Lv2Path().c_str(), 1);
    setenv("KESTREL_UI_SCALE", "1", 1);
    setenv("KESTREL_DEBUG", "1", 1); // the UI says what it writes to the host
    // A JACK server of its own under a per-process name, so jalv connects to this dummy-driver
    // server and not to one already running.
    const pid_t jack = Spawn({"jackd", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"},
                             Temp("jackd.log"));
    // One second for jackd to come up before jalv tries to connect to it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string log = Temp("jalv.log");
    const pid_t jalv = Spawn({"jalv.gtk3", "urn:brightmoor:kestrel"}, log);
    Window editor = 0;
    // Polls every 100 ms for up to 10 seconds until the 430 by 200 editor is mapped somewhere
    // under the root window.
    for (int i = 0; i < 100 && !editor; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        editor = FindWindowOfSize(x, DefaultRootWindow(x), 430, 200);
    }
    EXPECT_NE(editor, 0u) << "no 430 x 200 editor inside jalv\n" << Slurp(log);
    if (editor) {
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(x, editor, DefaultRootWindow(x), 0, 0, &left, &top, &child);
        // The editor's origin on the root window plus the Feedback knob's offset inside the
        // editor.
        const int kx = left + 264 + 16, ky = top + 158 + 19; // the Feedback knob
        auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(80)); };
        XTestFakeMotionEvent(x, DefaultScreen(x), kx, ky, CurrentTime);
        XSync(x, False);
        pause();
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XSync(x, False);
        pause();
        // Six steps of 5 pixels, so the pointer rises 30 pixels with the button held, each step
        // synced and paused so the editor sees every move.
        for (int step = 1; step <= 6; step++) {
            XTestFakeMotionEvent(x, DefaultScreen(x), kx, ky - 5 * step, CurrentTime);
            XSync(x, False);
            pause();
        }
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // SIGINT makes jalv shut down, which must end with exit status 0.
    kill(jalv, SIGINT); // as closing its window does
    int status = -1;
    waitpid(jalv, &status, 0);
    kill(jack, SIGTERM);
    waitpid(jack, nullptr, 0);
    XCloseDisplay(x);
    const std::string said = Slurp(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    // Port 15 is Feedback (0.5 by default): the drag went up through the host's write.
    EXPECT_NE(said.find("BM Kestrel UI: port 15 = 0.8"), std::string::npos) << said;
    EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
}

namespace {

// Counts the descriptors open below 4096, those for which F_GETFD succeeds; comparing counts
// before and after shows whether a cycle leaks one.
int OpenDescriptors() {
    int n = 0;
    for (int fd = 0; fd < 4096; fd++)
        n += fcntl(fd, F_GETFD) != -1;
    return n;
}

} // namespace

namespace {

// The UI binary's descriptor, loaded as hosts load it (the library stays loaded).
const LV2UI_Descriptor* LoadUi() {
    // The library is never closed, so the descriptor returned stays valid for the rest of the
    // process.
    void* library = dlopen(KESTREL_LV2_BUNDLE "/BMKestrel_ui.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    auto find =
        reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2ui_descriptor"));
    return find ? find(0) : nullptr;
}

} // namespace

TEST(Lv2Ui, HostValuesMoveTheKnobsAndClosingLeavesNothing) {
    Display* x = OpenTestDisplay();
    REQUIRE_TEST_DISPLAY(x);
    setenv("KESTREL_UI_SCALE", "1", 1);
    const LV2UI_Descriptor* ui = LoadUi();
    ASSERT_NE(ui, nullptr);
    auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
    const Window frame = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 430, 200, 0, 0, 0);
    XMapWindow(x, frame);
    XSync(x, False);
    LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(frame)};
    const LV2_Feature* features[] = {&parent, nullptr};
    // One editor's full lifetime in the frame; with look, the Feedback knob's 32 by 38 pixels are
    // compared before and after the host sends a value.
    auto cycle = [&](bool look) {
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle h = ui->instantiate(ui, "urn:brightmoor:kestrel", KESTREL_LV2_BUNDLE, nullptr,
                                         nullptr, &widget, features);
        ASSERT_NE(h, nullptr);
        EXPECT_NE(widget, nullptr) << "the editor's X11 window";
        auto settle = [&] {
            for (int i = 0; i < 5; i++) {
                idle->idle(h);
                XSync(x, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        settle();
        // Captured after settling, so the knob shows the editor's starting value.
        XImage* before = look ? XGetImage(x, frame, 264, 158, 32, 38, AllPlanes, ZPixmap) : nullptr;
        const float feedback = 1.0f;
        // Port 15 is Feedback, control 11 after the four audio ports; 1.0 is the top of its 0 to 1
        // range.
        ui->port_event(h, 4 + 11, sizeof feedback, 0, &feedback); // as automation plays
        settle();
        if (look) {
            XImage* after = XGetImage(x, frame, 264, 158, 32, 38, AllPlanes, ZPixmap);
            int differing = 0;
            for (int j = 0; j < 38; j++)
                for (int i = 0; i < 32; i++)
                    differing += XGetPixel(before, i, j) != XGetPixel(after, i, j);
            EXPECT_GT(differing, 0) << "the Feedback knob moved";
            XDestroyImage(before);
            XDestroyImage(after);
        }
        // After cleanup the frame must have no child windows left from the editor.
        ui->cleanup(h);
        Window root = 0, parentWindow = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(x, frame, &root, &parentWindow, &children, &count);
        if (children) XFree(children);
        EXPECT_EQ(count, 0u) << "no window of ours left in the host's";
    };
    cycle(true);
    // Counted after a first full cycle, so descriptors opened once and kept for the rest of the
    // process are already included.
    const int descriptors = OpenDescriptors();
    for (int i = 0; i < 20; i++)
        cycle(false);
    // Twenty more open and close cycles must leave the count unchanged.
    EXPECT_EQ(OpenDescriptors(), descriptors) << "display connections closed";
    XDestroyWindow(x, frame);
    XCloseDisplay(x);
}

namespace {

// The host's side of ui:touch and the write function, in the order they came.
std::vector<std::string> Calls;

// Records each value the editor writes; the tests check only which port was written.
void Write(LV2UI_Controller, uint32_t port, uint32_t, uint32_t, const void*) {
    Calls.push_back("write " + std::to_string(port));
}

void Touch(LV2UI_Feature_Handle, uint32_t port, bool grabbed) {
    Calls.push_back((grabbed ? "on " : "off ") + std::to_string(port));
}

} // namespace

namespace {

// The UI binary in a host's window of a real X server, at scale 1.
struct Lv2UiFrame : ::testing::Test {
    // Every test of this fixture gets a mapped 430 by 200 window as the host's parent and the UI
    // descriptor with its idle interface.
    void SetUp() override {
        x = OpenTestDisplay();
        REQUIRE_TEST_DISPLAY(x);
        setenv("KESTREL_UI_SCALE", "1", 1);
        ui = LoadUi();
        ASSERT_NE(ui, nullptr);
        idle = static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
        frame = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 430, 200, 0, 0, 0);
        XMapWindow(x, frame);
        XSync(x, False);
    }
    void TearDown() override {
        // x is null when the test display was missing and SetUp stopped early, so there is nothing
        // to destroy.
        if (!x) return;
        XDestroyWindow(x, frame);
        XCloseDisplay(x);
    }
    Display* x = nullptr;
    const LV2UI_Descriptor* ui = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    Window frame = 0;
};

} // namespace

TEST_F(Lv2UiFrame, ADragIsTouchOnThenWritesThenTouchOff) {
    // The host's touch feature with a null handle; Touch records each grab and release.
    LV2UI_Touch touch{nullptr, Touch};
    LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(frame)};
    LV2_Feature touching{LV2_UI__touch, &touch};
    const LV2_Feature* features[] = {&parent, &touching, nullptr};
    LV2UI_Widget widget = nullptr;
    // Write is the host's write function, so every value the editor sends lands in Calls.
    LV2UI_Handle h = ui->instantiate(ui, "urn:brightmoor:kestrel", KESTREL_LV2_BUNDLE, Write,
                                     nullptr, &widget, features);
    ASSERT_NE(h, nullptr);
    auto settle = [&](int rounds) {
        for (int i = 0; i < rounds; i++) {
            XSync(x, False);
            idle->idle(h);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XSync(x, False);
    };
    // Settling first and then clearing Calls drops anything the editor sends while opening, so
    // only the drag's calls are checked.
    settle(5);
    // Calls is a shared global, so it must be cleared before the calls of this drag are recorded.
    Calls.clear();
    const int kx = 264 + 16, ky = 158 + 19; // the Feedback knob: port 4 + 11
    // Pixels in the frame, which sits at the root's origin, so frame coordinates serve as screen
    // coordinates here.
    DragUp(x, kx, ky, 4, 6, settle);
    // A move after the drag ends: touch off must already have come, and no write may follow it.
    XTestFakeMotionEvent(x, DefaultScreen(x), kx, ky - 40, CurrentTime); // released
    settle(2);
    // At least touch on, one write and touch off.
    ASSERT_GE(Calls.size(), 3u);
    EXPECT_EQ(Calls.front(), "on 15");
    EXPECT_EQ(Calls.back(), "off 15");
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "on 15"), 1);
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "off 15"), 1);
    for (size_t i = 1; i + 1 < Calls.size(); i++)
        EXPECT_EQ(Calls[i], "write 15") << "between touch on and off, only writes";
    ui->cleanup(h);
}

// The editor draws at the rate the host's options give (the late view's length follows
// it), not at a rate of its own.
namespace {

// A host's URID map: each URI its own number from 1.
LV2_URID_Map Map{nullptr, [](LV2_URID_Map_Handle, const char* uri) -> LV2_URID {
                     // Static, so a URI keeps its number for the whole process; a linear search is
                     // enough for the few URIs a test maps.
                     static std::vector<std::string> uris;
                     const auto at = std::find(uris.begin(), uris.end(), uri);
                     // Numbers start at 1 because 0 means no URID in LV2.
                     if (at != uris.end()) return static_cast<LV2_URID>(at - uris.begin() + 1);
                     uris.push_back(uri);
                     return static_cast<LV2_URID>(uris.size());
                 }};

// Opens the editor in the fixture's frame with one float option given at instantiation
// (and `extra`, when there is one), then idles it `rounds` times; null if it failed.
LV2UI_Handle OpenWithOption(const Lv2UiFrame& f, const char* key, const float* value,
                            const LV2_Feature* extra, int rounds) {
    // The list ends with an all-zero entry, which is how a host marks the end of its options.
    const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, Map.map(Map.handle, key),
                                           sizeof *value, Map.map(Map.handle, LV2_ATOM__Float),
                                           value},
                                          {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(f.frame)};
    LV2_Feature mapping{LV2_URID__map, &Map};
    LV2_Feature giving{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    // With extra null, the null entry ends the list one place early, so the same array serves both
    // cases.
    const LV2_Feature* features[] = {&parent, &mapping, &giving, extra, nullptr};
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle h = f.ui->instantiate(f.ui, "urn:brightmoor:kestrel", KESTREL_LV2_BUNDLE, nullptr,
                                       nullptr, &widget, features);
    // No idling when instantiate returned null; the caller then sees the null handle.
    for (int i = 0; h && i < rounds; i++) {
        f.idle->idle(h);
        XSync(f.x, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return h;
}

} // namespace

TEST_F(Lv2UiFrame, TheEditorDrawsAtTheHostsRate) {
    // A rate unlike the 48000 used as the other case, so a drawing at the wrong rate differs from
    // the headless one.
    const float rate = 96000;
    LV2UI_Handle h = OpenWithOption(*this, LV2_PARAMETERS__sampleRate, &rate, nullptr, 10);
    ASSERT_NE(h, nullptr);
    const std::vector<uint32_t> screen = ScreenPixels(x, frame, 430, 200);
    ui->cleanup(h);
    // The screen must equal the headless drawing at 96000 and differ from the one at 48000, so the
    // option's rate shows in the drawing.
    EXPECT_EQ(DifferingFromHeadless(screen, 96000), 0);
    EXPECT_GT(DifferingFromHeadless(screen, 48000), 0) << "the rate shows on screen";
}

// The host's ui:scaleFactor sizes the editor, told back through ui:resize; a factor that
// cannot be a scale leaves it to the desktop (1× here).
TEST_F(Lv2UiFrame, TheHostsScaleFactorSizesTheEditorThroughUiResize) {
    unsetenv("KESTREL_UI_SCALE");
    // Static because the resize callback has no captures, which lets it convert to the plain
    // function pointer the feature needs.
    static std::vector<std::pair<int, int>> sizes;
    LV2UI_Resize resize{nullptr, [](LV2UI_Feature_Handle, int w, int h) {
                            sizes.emplace_back(w, h);
                            return 0;
                        }};
    const struct {
        float Factor;
        double Scale;
        int Width, Height;
    } cases[] = {{1.75f, 1.75, 753, 350}, {100.0f, 1, 430, 200}, {NAN, 1, 430, 200}};
    LV2_Feature resizing{LV2_UI__resize, &resize};
    for (const auto& c : cases) {
        // The frame is set to the expected size first, so the whole editor can be read back from
        // the screen.
        XResizeWindow(x, frame, static_cast<unsigned>(c.Width), static_cast<unsigned>(c.Height));
        sizes.clear();
        LV2UI_Handle h = OpenWithOption(*this, LV2_UI__scaleFactor, &c.Factor, &resizing, 5);
        ASSERT_NE(h, nullptr);
        const auto screen = ScreenPixels(x, frame, c.Width, c.Height);
        ui->cleanup(h);
        // The last requested size is the one that counts, since the editor may ask more than once
        // while it opens.
        ASSERT_FALSE(sizes.empty()) << c.Factor;
        EXPECT_EQ(sizes.back(), std::make_pair(c.Width, c.Height)) << c.Factor;
        EXPECT_EQ(DifferingFromHeadless(screen, 48000, c.Scale), 0) << c.Factor;
    }
}
