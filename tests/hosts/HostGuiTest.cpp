// The plug-in in the GUIs of the hosts musicians run (Debian's Ardour, Qtractor, jalv),
// each on a desktop of its own, driven as a user drives it: the host lists the plug-in;
// its editor opens inside the host's window; the screen equals the headless rendering of
// the same state; a knob drag reaches the host's saved session; the editor closes and
// reopens; two instances' editors open and close in either order; the host quits cleanly
// with an editor open. One driver per host, one row per host and format.
#include "hosts/Desktop.h"
#include "support/HeadlessEditor.h"
#include "support/Lv2Schemas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace {

const std::string Build = KESTREL_BUILD_FOLDER;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// The first number a pattern's group catches in a file (-1: none).
double Found(const std::string& file, const std::string& pattern) {
    std::smatch m;
    const std::string text = ReadFile(file);
    return std::regex_search(text, m, std::regex(pattern)) ? std::stod(m[1]) : -1;
}

// Every value as a host that keeps them in floats holds them (the defaults but those
// given): the editor draws what the plug-in was given. floats false: what a plug-in
// holds that takes a float equal to its value in force for no change (VST 2 in Ardour,
// which sends every value after loading).
std::vector<std::pair<int, double>> InFloats(const std::map<int, double>& set, bool floats = true) {
    static const double defaults[] = {0.2, 0.2, 0.8, 0.2, 0.4, 0.8, 0.6,
                                      0.8, 0,   0,   0.5, 0.5, 1,   0.7};
    std::vector<std::pair<int, double>> values;
    for (int i = 0; i < 14; i++) {
        const auto at = set.find(i);
        const double v = at != set.end() ? at->second : defaults[i];
        values.push_back({i, floats ? static_cast<float>(v) : v});
    }
    return values;
}

// One host with a session of two instances of the plug-in, driven as a user does.
class CHost {
public:
    virtual ~CHost() = default;
    // Prepares its configuration and session in work, starts it, and waits for its main
    // window; false (with the reason in the log) when it never came.
    virtual bool Launch(CDesktop& desktop, const std::string& work) = 0;
    // The user's gesture that opens instance 0 or 1's editor.
    virtual void Open(CDesktop& desktop, int instance) = 0;
    // Closes the editor's window as a user does (the window manager's close).
    virtual void Close(CDesktop& desktop, Window top) { desktop.Keys(top, "alt+F4"); }
    // Saves the session; the Feedback value instance 0 has there (-1: not found).
    virtual double SaveAndReadFeedback(CDesktop& desktop) = 0;
    // Quits as a user does; the exit status (-1: it did not exit).
    virtual int Quit(CDesktop& desktop) = 0;
    virtual std::string Log() = 0;
    // Still running, and nothing of it ended in error.
    virtual bool Alive(CDesktop& desktop) { return desktop.Alive(Pid); }
    int Rate = 44100;
    std::vector<std::pair<int, double>> Values; // what the session sets, for the headless editor
    double Feedback = 0.25;                     // Feedback in the session before the drag
    pid_t Pid = -1;
};

// A host's LV2 path: our bundle and LV2's schema bundles. The machine's other plug-ins stay
// out of sight, or a host would scan and load them with their faults.
std::string PrivateLv2Path(const std::string& work) {
    std::string bundles;
    for (const std::string& bundle : Lv2SchemaBundles())
        bundles += " " + bundle;
    RunShell("mkdir -p " + work + "/lv2 && ln -sf" + bundles + " " + work + "/lv2/");
    return work + "/lv2";
}

// Ardour 7's GUI on its dummy backend, the session made headless with ardour7-lua.
class CArdour : public CHost {
public:
    explicit CArdour(std::string kind) : Kind(std::move(kind)) {
        Values = InFloats({{8, 0.5}, {11, 0.25}}, Kind != "vst2");
    }
    bool Launch(CDesktop& desktop, const std::string& work) override {
        Work = work;
        const std::string config = work + "/config/ardour7", cache = work + "/cache";
        RunShell("mkdir -p " + config + " " + cache + " " + work + "/vst " + work + "/vst3 " +
                 work + "/lv2 && touch " + config + "/.a7 && cp -r " + Build + "/BMKestrel.so " +
                 work + "/vst/ && cp -r " + Build + "/BMKestrel.vst3 " + work + "/vst3/ && cp -r " +
                 Build + "/BMKestrel.lv2 " + work + "/lv2/");
        WriteFile(config + "/config", R"X(<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="discover-plugins-on-start" value="0"/>
    <Option name="plugin-path-vst3" value=")X" +
                                          work + R"X(/vst3"/>
    <Option name="plugin-path-lxvst" value=")X" +
                                          work + R"X(/vst"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="44100" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1"><MIDIDevices/></State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
)X");
        Env = {{"HOME", work},
               {"XDG_CONFIG_HOME", work + "/config"},
               {"XDG_CACHE_HOME", cache},
               {"VST3_PATH", work + "/vst3"},
               {"LXVST_PATH", work + "/vst"},
               {"LV2_PATH", PrivateLv2Path(work)}};
        std::string env;
        for (const auto& [k, v] : Env)
            env += k + "=" + v + " ";
        // Ardour trusts a scan only when it is newer than the module, in whole seconds.
        Sleep(1100);
        const std::string scanner =
            Kind == "vst2"   ? "ardour-vst-scanner -f " + work + "/vst/BMKestrel.so"
            : Kind == "vst3" ? "ardour-vst3-scanner -f " + work + "/vst3/BMKestrel.vst3"
                             : "true";
        RunShell(env + "LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/" + scanner);
        const SShellResult made =
            RunShell(env + "ardour7-lua " KESTREL_SOURCE_FOLDER "/tests/ardour/session.lua " +
                     work + "/s s " + Kind + " 2");
        if (made.Output.find("session saved") == std::string::npos) {
            Said = made.Output;
            return false;
        }
        Pid = desktop.Start({"ardour", work + "/s/s.ardour"}, work + "/ardour.log", Env);
        Main = WaitFor<Window>(60000, [&] { return desktop.Titled("s - Ardour"); });
        if (!Main) return false;
        Sleep(2000);
        desktop.Keys(Main, "alt+m"); // the mixer, with the plug-ins in each strip
        Sleep(1500);
        return true;
    }
    void Open(CDesktop& desktop, int instance) override {
        // The plug-in's row in the strip's processor box.
        const auto [x, y] = desktop.Origin(Main);
        desktop.DoubleClick(x + 329 + 109 * instance, y + 228);
    }
    double SaveAndReadFeedback(CDesktop& desktop) override {
        desktop.Keys(Main, "ctrl+s");
        Sleep(1500);
        return Found(Work + "/s/s.ardour",
                     "Controllable name=\"Feedb[^\"]*\"[^>]* value=\"([0-9.e-]+)\"");
    }
    int Quit(CDesktop& desktop) override {
        desktop.Keys(Main, "ctrl+s");
        Sleep(1000);
        desktop.Keys(Main, "ctrl+q");
        return desktop.Wait(Pid, 30000);
    }
    std::string Log() override { return Said + ReadFile(Work + "/ardour.log"); }

private:
    std::string Kind, Work, Said;
    std::map<std::string, std::string> Env;
    Window Main = 0;
};

// jalv (GTK 3 or Qt 5) on a JACK server of its own: each instance is a jalv process whose
// window is the editor; closing the window ends it, and a new process reopens it.
class CJalv : public CHost {
public:
    explicit CJalv(std::string program) : Program(std::move(program)) {
        Values = InFloats({});
        Feedback = 0.5;
        Rate = 48000;
    }
    bool Launch(CDesktop& desktop, const std::string& work) override {
        Work = work;
        RunShell("mkdir -p " + work + "/lv2 && cp -r " + Build + "/BMKestrel.lv2 " + work +
                 "/lv2/");
        Env = {{"HOME", work},
               {"LV2_PATH", PrivateLv2Path(work)},
               {"JACK_DEFAULT_SERVER", "kestrel" + std::to_string(getpid())},
               {"XDG_RUNTIME_DIR", work}};
        // The host finds the plug-in where it looks.
        Said = RunShell("LV2_PATH=" + Env["LV2_PATH"] + " lv2ls").Output;
        if (Said.find("urn:brightmoor:kestrel") == std::string::npos) return false;
        Pid = desktop.Start(
            {"jackd", "-n", Env["JACK_DEFAULT_SERVER"], "-d", "dummy", "-r", "48000", "-p", "256"},
            work + "/jackd.log", Env);
        Sleep(1500);
        return desktop.Alive(Pid);
    }
    void Open(CDesktop& desktop, int instance) override {
        const std::string log = Work + "/jalv" + std::to_string(Logs.size()) + ".log";
        Logs.push_back(log);
        Instances[instance] =
            desktop.Start({Program, "--jack-name", "kestrel" + std::to_string(instance),
                           "urn:brightmoor:kestrel"},
                          log, Env);
    }
    void Close(CDesktop& desktop, Window top) override {
        // Which instance's window this is: the one whose process ends.
        desktop.Keys(top, "alt+F4");
        for (auto& [instance, pid] : Instances) {
            const int status = pid > 0 ? desktop.Wait(pid, 500) : -1;
            if (status == -1) continue;
            if (status != 0) Failed = true;
            pid = -1;
        }
        Sleep(300);
    }
    double SaveAndReadFeedback(CDesktop& desktop) override {
        if (Program != "jalv.gtk3") return -2; // jalv.qt5 has no way to save its state
        const std::vector<Window> editors = desktop.Editors();
        if (editors.empty()) return -1;
        // With the pointer over the editor: keys it does not take reach the host.
        desktop.KeysOver(desktop.TopOf(editors.front()), editors.front(), "ctrl+s");
        const Window dialog = WaitFor<Window>(5000, [&] { return desktop.Titled("Save State"); });
        if (!dialog) {
            desktop.Picture(Work + "/save.png");
            return -1;
        }
        Sleep(1000); // its file list fills in first
        desktop.Do("windowactivate --sync " + std::to_string(dialog) + " type --delay 10 " + Work +
                   "/state");
        Sleep(300);
        desktop.Keys(dialog, "Return");
        WaitFor<bool>(5000, [&] { return Found(Work + "/state/state.ttl", "(1)") > 0; });
        return Found(Work + "/state/state.ttl", "\"feedback\" ;\\s*pset:value ([0-9.e-]+)");
    }
    int Quit(CDesktop& desktop) override {
        const std::vector<Window> editors = desktop.Editors();
        if (editors.size() != 1) return -1;
        desktop.Keys(desktop.TopOf(editors.front()), "ctrl+q");
        int status = 0;
        for (auto& [instance, pid] : Instances)
            if (pid > 0) status |= desktop.Wait(pid, 10000), pid = -1;
        return Failed ? 1 : status;
    }
    bool Alive(CDesktop& desktop) override { return desktop.Alive(Pid) && !Failed; }
    std::string Log() override {
        std::string all = Said;
        for (const std::string& log : Logs)
            all += ReadFile(log);
        return all;
    }

private:
    std::string Program, Work, Said;
    std::map<std::string, std::string> Env;
    std::map<int, pid_t> Instances;
    std::vector<std::string> Logs;
    bool Failed = false; // a jalv ended in error
};

// Qtractor on a JACK server of its own, with a stand-in for the ALSA sequencer these
// machines lack; the session file written here, as Qtractor writes its own.
class CQtractor : public CHost {
public:
    explicit CQtractor(std::string kind) : Kind(std::move(kind)) {
        // The session sets no value: a VST 2 or CLAP plug-in keeps its own defaults, an
        // LV2 one gets its ports' defaults, in floats.
        if (Kind == "LV2") Values = InFloats({});
        Feedback = 0.5;
        Rate = 48000;
    }
    bool Launch(CDesktop& desktop, const std::string& work) override {
        Work = work;
        const std::string config = work + "/.config/rncbc.org";
        RunShell("mkdir -p " + config + " " + work + "/vst " + work + "/clap " + work +
                 "/lv2 && cp " + Build + "/BMKestrel.so " + work + "/vst/ && cp " + Build +
                 "/BMKestrel.clap " + work + "/clap/ && cp -r " + Build + "/BMKestrel.lv2 " + work +
                 "/lv2/ && chmod 700 " + work);
        WriteFile(config + "/Qtractor.conf", "[Plugins]\nVst2Paths=" + work + "/vst\nClapPaths=" +
                                                 work + "/clap\nLv2Paths=" + work +
                                                 "/lv2\nOpenEditor=true\nQueryEditorType=false\n\n"
                                                 "[Splash]\nShowAtStartup=false\n\n[Options]\n"
                                                 "Display\\ConfirmRemove=false\n"
                                                 "Display\\ConfirmArchive=false\n");
        const std::string file = Kind == "VST2"   ? work + "/vst/BMKestrel.so"
                                 : Kind == "CLAP" ? work + "/clap/BMKestrel.clap"
                                                  : std::string("urn:brightmoor:kestrel");
        std::string tracks;
        for (const char* name : {"T", "T2"})
            tracks += std::string("<track name=\"") + name +
                      "\" type=\"audio\"><properties><input-bus>Master</input-bus>"
                      "<output-bus>Master</output-bus></properties><plugins><plugin type=\"" +
                      Kind + "\"><filename>" + file +
                      "</filename><index>0</index><label>BMKestrel</label><activated>1</activated>"
                      "</plugin></plugins></track>";
        WriteFile(work + "/s.qtr",
                  "<!DOCTYPE qtractorSession>\n<session version=\"qtractor 0.9.31\" "
                  "name=\"s\"><properties><directory>" +
                      work +
                      "</directory><sample-rate>48000</sample-rate>"
                      "</properties><tracks>" +
                      tracks + "</tracks></session>\n");
        Env = {{"HOME", work},
               {"XDG_RUNTIME_DIR", work},
               {"JACK_DEFAULT_SERVER", "kestrel" + std::to_string(getpid())},
               {"LV2_PATH", PrivateLv2Path(work)}};
        Jack = desktop.Start(
            {"jackd", "-n", Env["JACK_DEFAULT_SERVER"], "-d", "dummy", "-r", "48000", "-p", "256"},
            work + "/jackd.log", Env);
        Sleep(1500);
        std::map<std::string, std::string> own = Env;
        own["LD_PRELOAD"] = KESTREL_ALSA_SEQ_STUB; // Qtractor's alone
        Pid = desktop.Start({"qtractor", work + "/s.qtr"}, work + "/qtractor.log", own);
        Main = WaitFor<Window>(60000, [&] { return desktop.Titled("s.qtr"); });
        Sleep(2000);
        return Main != 0;
    }
    void Open(CDesktop& desktop, int instance) override {
        // The plug-in's entry in the track's list, in the Bus column.
        const auto [x, y] = desktop.Origin(Main);
        desktop.DoubleClick(x + 179, y + 179 + 96 * instance);
    }
    double SaveAndReadFeedback(CDesktop& desktop) override {
        desktop.Keys(Main, "ctrl+s");
        Sleep(1500);
        return Found(Work + "/s.qtr", "index=\"11\"[^>]*>([0-9.e-]+)<");
    }
    int Quit(CDesktop& desktop) override {
        desktop.Keys(Main, "ctrl+s");
        Sleep(1000);
        desktop.Keys(Main, "alt+F4"); // its Exit has no key: the window's close
        return desktop.Wait(Pid, 30000);
    }
    std::string Log() override { return ReadFile(Work + "/qtractor.log"); }

private:
    std::string Kind, Work;
    std::map<std::string, std::string> Env;
    Window Main = 0;
    pid_t Jack = -1;
};

struct SRow {
    const char* Name;
    std::function<std::unique_ptr<CHost>()> Make;
};

const std::vector<SRow>& Rows() {
    static const std::vector<SRow> rows = {
        {"Ardour_VST2", [] { return std::make_unique<CArdour>("vst2"); }},
        {"Ardour_VST3", [] { return std::make_unique<CArdour>("vst3"); }},
        {"Ardour_LV2", [] { return std::make_unique<CArdour>("lv2"); }},
        {"Qtractor_VST2", [] { return std::make_unique<CQtractor>("VST2"); }},
        {"Qtractor_CLAP", [] { return std::make_unique<CQtractor>("CLAP"); }},
        {"Qtractor_LV2", [] { return std::make_unique<CQtractor>("LV2"); }},
        {"JalvGtk3_LV2", [] { return std::make_unique<CJalv>("jalv.gtk3"); }},
        {"JalvQt5_LV2", [] { return std::make_unique<CJalv>("jalv.qt5"); }},
    };
    return rows;
}

class HostGui : public ::testing::TestWithParam<size_t> {};

TEST_P(HostGui, OpensDrawsTakesADragReopensAndQuits) {
    const SRow& row = Rows()[GetParam()];
    char pattern[] = "/tmp/kestrel-host-XXXXXX";
    const std::string work = mkdtemp(pattern);
    CDesktop desktop;
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    std::unique_ptr<CHost> host = row.Make();
    auto evidence = [&] {
        desktop.Picture(work + "/screen.png");
        return "\nscreen: " + work + "/screen.png\n" + host->Log();
    };
    ASSERT_TRUE(host->Launch(desktop, work)) << "the host never showed its window" << evidence();
    auto shown = [&](size_t n) {
        return WaitFor<bool>(10000, [&] { return desktop.Editors().size() == n; });
    };
    auto open = [&](int instance) -> Window {
        const auto start = SClock::now();
        host->Open(desktop, instance);
        const Window editor = WaitFor<Window>(10000, [&]() -> Window {
            const auto all = desktop.Editors();
            return all.size() > static_cast<size_t>(instance) ? all.back() : 0;
        });
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(SClock::now() - start).count();
        std::printf("%s: editor %d shown after %lld ms\n", row.Name, instance,
                    static_cast<long long>(ms));
        if (editor) { // out of the way of the host's other controls
            WaitFor<bool>(5000, [&] { return desktop.IsManaged(editor); });
            desktop.Do("windowmove " + std::to_string(desktop.TopOf(editor)) + " " +
                       std::to_string(700 + 40 * instance) + " " +
                       std::to_string(200 + 300 * instance));
            Sleep(500);
        }
        return editor;
    };

    // Opens, and draws what a headless editor of the same values draws.
    Window editor = open(0);
    ASSERT_NE(editor, 0u) << "no editor inside the host's window" << evidence();
    auto differing = [&] {
        return DifferingFromHeadless(desktop.Pixels(editor, 430, 200), host->Rate, 1, host->Values);
    };
    desktop.Do("mousemove 5 995");                         // no hover over what is compared
    WaitFor<bool>(3000, [&] { return differing() == 0; }); // drawn at its pace
    EXPECT_EQ(differing(), 0) << "the screen differs from the headless rendering" << evidence();

    // A drag of the Feedback knob turns the knob and reaches the host's saved state.
    const std::vector<uint32_t> before = desktop.Pixels(editor, 430, 200);
    const auto [ex, ey] = desktop.Origin(editor);
    desktop.DragUp(ex + 264 + 16, ey + 158 + 19, 30);
    EXPECT_NE(desktop.Pixels(editor, 430, 200), before) << "the knob did not turn" << evidence();
    const double saved = host->SaveAndReadFeedback(desktop);
    // -2: the host keeps no state to read back.
    EXPECT_TRUE(saved == -2 || saved > host->Feedback + 0.05)
        << "the drag did not reach the host (" << saved << ")" << evidence();

    // Closed and opened again.
    host->Close(desktop, desktop.TopOf(editor));
    EXPECT_TRUE(shown(0)) << "the editor did not close" << evidence();
    editor = open(0);
    EXPECT_NE(editor, 0u) << "the editor did not reopen" << evidence();

    // Two instances' editors, closed in either order.
    for (bool firstFirst : {true, false}) {
        if (desktop.Editors().empty()) open(0);
        const Window second = open(1);
        ASSERT_TRUE(second && desktop.Editors().size() == 2) << "no second editor" << evidence();
        const std::vector<Window> both = desktop.Editors();
        host->Close(desktop, desktop.TopOf(firstFirst ? both[0] : both[1]));
        EXPECT_TRUE(shown(1)) << evidence();
        host->Close(desktop, desktop.TopOf(desktop.Editors().front()));
        EXPECT_TRUE(shown(0)) << evidence();
        ASSERT_TRUE(host->Alive(desktop)) << "the host died" << evidence();
    }

    // Quits cleanly with an editor open.
    ASSERT_NE(open(0), 0u) << evidence();
    EXPECT_EQ(host->Quit(desktop), 0) << evidence();
    const std::string log = host->Log();
    EXPECT_EQ(log.find("X Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("BadWindow"), std::string::npos) << log;
    if (!HasFailure()) RunShell("rm -rf " + work);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostGui, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(Rows()[info.param].Name);
                         });

} // namespace
