// kestrel-render: renders audio files through a VST 2.4 plug-in (by default the
// BM Kestrel built next to it), loaded and driven as a host drives it.
#include "AudioFile.h"
#include "DemoSignal.h"
#include "EditorPicture.h"
#include "Plot.h"
#include "RoomMeasures.h"
#include "VstHost.h"
#include "plugin/FactoryPresets.h"
#include "plugin/FormatIds.h"
#include "reverb/Parameters.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Printed whole by --help; the limits it gives match the ones Parse checks.
const char* const Usage =
    "usage: kestrel-render [options] [INPUT] [OUTPUT]\n"
    "  renders INPUT (any file libsndfile reads; mono feeds both inputs) through a VST 2.4\n"
    "  plug-in into OUTPUT (.wav, .flac, .aif, .aiff or .ogg: the extension chooses), in\n"
    "  INPUT's sample format where OUTPUT holds it, else 24-bit; PCM clips, never wraps\n"
    "options:\n"
    "  --plugin PATH       the plug-in (default: BMKestrel.so beside this program, or the\n"
    "                      installed ../lib/vst/BMKestrel.so)\n"
    "  --preset NAME       start from a factory preset (its name, any case); --param then\n"
    "                      changes single values of it\n"
    "  --param NAME=VALUE  set a parameter by name or index to a value from 0 to 1 (repeatable)\n"
    "  --list-params       print the parameters with their values and display texts\n"
    "  --list-presets      print the factory presets, bank by bank\n"
    "  --measure           measure the room: T30, early decay time, first reflection (with\n"
    "                      --list-presets: every preset's, as a table)\n"
    "  --rate HZ           sample rate without an input file (default 44100)\n"
    "  --block N           frames per process call (default 512)\n"
    "  --tail SECONDS      silence rendered after the input (default: until the reverb's\n"
    "                      gate closes and only zeros follow, at most 600 s)\n"
    "  --demo              render a built-in dry signal instead of INPUT (then OUTPUT only)\n"
    "  --dry FILE          with --demo, also write the dry signal\n"
    "  --ir PNG            measure the impulse response and plot it\n"
    "  --editor PNG        open the plug-in's editor in an X11 window and save a picture\n"
    "  --bench SECONDS     time SECONDS of stereo noise through the plug-in, five times, nothing "
    "written\n"
    "  --automate NAME     with --bench: move this parameter at every block\n"
    "  --float             write 32-bit float samples (.wav, .aiff), which cannot clip\n"
    "  --quiet             no progress bar and no summary\n";

// Holds the command line after Parse has checked it. A Tail of -1 means "until the gate closes", a
// Rate of 0 means "take the input's rate", and a Bench of 0 means no benchmark.
struct SOptions {
    std::string Plugin, Input, Output, Dry, Ir, Editor, Automate, Preset;
    double Bench = 0;
    std::vector<std::string> Params;
    bool List = false, Demo = false, Quiet = false, Float = false, ListPresets = false,
         Measure = false;
    int Rate = 0, Block = 512;
    double Tail = -1;
};

// A separate type so that main can tell a mistake on the command line (exit 2, with a pointer to
// --help) from a failure while running (exit 1).
struct SUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string DefaultPlugin() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "BMKestrel.so";
    self[n] = 0;
    std::string dir(self);
    // Drops the program's own name, so that dir is the folder the program is in.
    dir = dir.substr(0, dir.find_last_of('/'));
    // build/tools/render/kestrel-render or build/kestrel-render: the .so sits in build/;
    // installed as /usr/bin/kestrel-render (the package), it is /usr/lib/vst's.
    for (const std::string& candidate :
         {dir + "/BMKestrel.so", dir + "/../../BMKestrel.so", dir + "/../lib/vst/BMKestrel.so"})
        if (access(candidate.c_str(), R_OK) == 0) return candidate;
    // If no candidate can be read, the path next to the program is returned, so the error that
    // follows names a real place.
    return dir + "/BMKestrel.so";
}

double Number(const std::string& text, const char* what) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Accepts only text that strtod reads to the end and that gives a finite value. "44100Hz"
    // fails on the 'H', while "1e3" passes as 1000.
    if (text.empty() || *end || !std::isfinite(v))
        throw SUsageError(std::string("bad ") + what + " '" + text + "'");
    return v;
}

SOptions Parse(int argc, char** argv) {
    SOptions o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        // Takes the next argument as this option's value and moves i past it. An option given as
        // the last argument becomes a usage error.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw SUsageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            // Exits at once, so options after --help are not checked.
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (a == "--plugin") {
            o.Plugin = next();
        } else if (a == "--param") {
            o.Params.push_back(next());
        } else if (a == "--list-params") {
            o.List = true;
        } else if (a == "--preset") {
            o.Preset = next();
            // The preset is looked up now, so a misspelt name fails before any plug-in is loaded.
            if (KestrelFindPreset(o.Preset.c_str()) < 0)
                throw SUsageError("no factory preset '" + o.Preset +
                                  "' (--list-presets lists them)");
        } else if (a == "--list-presets") {
            o.ListPresets = true;
        } else if (a == "--measure") {
            o.Measure = true;
        } else if (a == "--rate") {
            const double r = Number(next(), "sample rate");
            // The rate must be a whole number of Hz within MinimumRate to MaximumRate, so
            // "44100.5" is refused.
            if (r < MinimumRate || r > MaximumRate || r != std::floor(r))
                throw SUsageError("bad sample rate: a whole number of Hz from 1000 to 768000");
            o.Rate = static_cast<int>(r);
        } else if (a == "--block") {
            const double b = Number(next(), "block size");
            if (b < 1 || b > 65536 || b != std::floor(b))
                throw SUsageError("bad block size: a whole number from 1 to 65536");
            o.Block = static_cast<int>(b);
        } else if (a == "--tail") {
            o.Tail = Number(next(), "tail length");
            if (o.Tail < 0 || o.Tail > 600) throw SUsageError("bad tail length: 0 to 600 seconds");
        } else if (a == "--demo") {
            o.Demo = true;
        } else if (a == "--dry") {
            o.Dry = next();
        } else if (a == "--ir") {
            o.Ir = next();
        } else if (a == "--editor") {
            o.Editor = next();
        } else if (a == "--bench") {
            o.Bench = Number(next(), "benchmark length");
            if (o.Bench <= 0 || o.Bench > 3600)
                throw SUsageError("bad benchmark length: 0 to 3600 seconds");
        } else if (a == "--automate") {
            o.Automate = next();
        } else if (a == "--quiet") {
            o.Quiet = true;
        } else if (a == "--float") {
            o.Float = true;
        } else if (a.size() > 1 && a[0] == '-') {
            throw SUsageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (o.Demo) {
        if (positional.size() != 1) throw SUsageError("--demo takes one OUTPUT file");
        o.Output = positional[0];
    } else {
        if (positional.size() > 2) throw SUsageError("too many files");
        if (!positional.empty()) o.Input = positional[0];
        if (positional.size() == 2) o.Output = positional[1];
        if (!o.Input.empty() && o.Output.empty())
            throw SUsageError("no OUTPUT file for " + o.Input);
    }
    if (!o.Dry.empty() && !o.Demo) throw SUsageError("--dry goes with --demo");
    if (!o.Ir.empty() && o.Tail == 0) throw SUsageError("--ir with --tail 0 has nothing to plot");
    // Before anything is rendered: a name that cannot be written is a mistake in the line.
    for (const std::string* file : {&o.Output, &o.Dry})
        if (!file->empty()) try {
                OutputFormat(*file);
            } catch (const std::runtime_error& e) {
                throw SUsageError(e.what());
            }
    // Writing the output over the input being read would destroy it.
    if (!o.Input.empty() && SameFile(o.Input, o.Output))
        throw SUsageError("'" + o.Output + "' is the input too: give another OUTPUT");
    if (!o.Automate.empty() && o.Bench <= 0) throw SUsageError("--automate goes with --bench");
    if (o.Input.empty() && !o.Demo && o.Ir.empty() && !o.List && o.Editor.empty() && o.Bench <= 0 &&
        !o.ListPresets && !o.Measure)
        throw SUsageError("nothing to do: give INPUT and OUTPUT, --demo, --ir, --editor, "
                          "--measure, --list-params or --list-presets");
    // Worked out last, and only when --plugin was not given, so the readlink and the file checks
    // never run for an explicit path.
    if (o.Plugin.empty()) o.Plugin = DefaultPlugin();
    return o;
}

// A preset's values, as a host sets parameters (the table's are floats already).
void ApplyPreset(CVstHost& host, int preset) {
    // Sets every parameter by index, in the same way for each preset.
    for (int i = 0; i < KestrelPropertyCount; i++)
        host.SetParameter(i, static_cast<float>(KestrelPresets[preset].Values[i]));
}

void ApplyParams(CVstHost& host, const std::vector<std::string>& params,
                 const std::string& preset = "") {
    // The preset goes in first, so each --param that follows changes single values of it.
    if (!preset.empty()) ApplyPreset(host, KestrelFindPreset(preset.c_str()));
    for (const std::string& p : params) {
        const size_t eq = p.find('=');
        if (eq == std::string::npos) throw SUsageError("--param wants NAME=VALUE, got '" + p + "'");
        const std::string name = p.substr(0, eq), text = p.substr(eq + 1);
        const int index = host.FindParameter(name);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // Written as !(v >= 0 && v <= 1) so that NaN, which fails both tests, is refused too.
        if (text.empty() || *end || !(v >= 0 && v <= 1))
            throw SUsageError("bad value '" + text + "' for parameter '" + name +
                              "': a number from 0 to 1");
        host.SetParameter(index, static_cast<float>(v));
    }
}

class CProgress {
public:
    // Shown only on a terminal on stderr, and only for input longer than five seconds. Last starts
    // at -1 so that the first Update always draws.
    CProgress(bool show, double seconds) : Show(show && isatty(2) && seconds > 5), Last(-1) {}
    void Update(double fraction) {
        if (!Show) return;
        // Redraws only when the whole percent changes. The bar is 40 wide: at 37 %, filled is 37 *
        // 40 / 100 = 14, so 14 '#' are drawn followed by 26 spaces.
        const int percent = static_cast<int>(fraction * 100);
        if (percent == Last) return;
        Last = percent;
        const int filled = percent * 40 / 100;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled,
                     "########################################", 40 - filled, "", percent);
        std::fflush(stderr);
    }
    ~CProgress() {
        // Wipes the bar's line only if a bar was drawn, so the summary starts on a clean line.
        if (Show && Last >= 0) std::fputs("\r\033[K", stderr);
    }

private:
    bool Show;
    int Last;
};

// Input, then silence for `tail` seconds, or by default until the reverb's gate has
// closed: a second of exact zeros (an open gate writes none for that long), cut after the
// last sample that is not zero. tailSeconds: how long the tail stays above -90 dBFS.
SStereo Render(CVstHost& host, const SStereo& dry, double tail, bool quiet, double* tailSeconds) {
    const int rate = dry.SampleRate;
    const float threshold = 3.1622776e-5f; // -90 dBFS
    const size_t chunk = 4096;
    // How long the tail can run: the given tail, or 600 s when it ends at the gate. At 44100 Hz,
    // 600 s is 26460000 frames.
    const size_t cap = static_cast<size_t>((tail >= 0 ? tail : 600.0) * rate);
    SStereo wet;
    wet.SampleRate = rate;
    wet.Subtype = dry.Subtype;
    // The output is sized to the input first, because Process writes straight into these vectors
    // at offset at.
    wet.Left.resize(dry.Frames());
    wet.Right.resize(dry.Frames());
    CProgress progress(!quiet, dry.Frames() / double(rate));
    // The input is fed in chunks of 4096 frames; the last chunk holds whatever frames remain.
    for (size_t at = 0; at < dry.Frames(); at += chunk) {
        const int n = static_cast<int>(std::min(chunk, dry.Frames() - at));
        host.Process(&dry.Left[at], &dry.Right[at], &wet.Left[at], &wet.Right[at], n);
        progress.Update(double(at + n) / dry.Frames());
    }
    // Both are counted in frames after the end of the input and are one past the sample they mark.
    // lastLoud is the end of the part above the threshold, and lastSound is the end of the part
    // that is not zero.
    size_t lastLoud = 0, lastSound = 0;
    std::vector<float> silence(chunk, 0.0f), l(chunk), r(chunk);
    for (size_t done = 0; done < cap;) {
        const int n = static_cast<int>(std::min(chunk, cap - done));
        host.Process(silence.data(), silence.data(), l.data(), r.data(), n);
        for (int i = 0; i < n; i++) {
            if (std::fabs(l[i]) >= threshold || std::fabs(r[i]) >= threshold)
                lastLoud = done + i + 1;
            if (l[i] != 0 || r[i] != 0) lastSound = done + i + 1;
        }
        wet.Left.insert(wet.Left.end(), l.begin(), l.begin() + n);
        wet.Right.insert(wet.Right.end(), r.begin(), r.begin() + n);
        done += n;
        // Stops only at the end of a chunk. At 44100 Hz, if the last sample that is not zero is at
        // tail frame 100000, the loop runs until done reaches at least 144100.
        if (tail < 0 && done - lastSound >= static_cast<size_t>(rate)) break;
    }
    // With the default tail, the trailing zeros are cut off. With a given tail, the output keeps
    // the full tail length, zeros included.
    if (tail < 0) {
        wet.Left.resize(dry.Frames() + lastSound);
        wet.Right.resize(dry.Frames() + lastSound);
    }
    *tailSeconds = lastLoud / double(rate);
    return wet;
}

double PeakDb(const SStereo& s) {
    float peak = 0;
    for (size_t i = 0; i < s.Frames(); i++)
        peak = std::max({peak, std::fabs(s.Left[i]), std::fabs(s.Right[i])});
    // A silent signal gives -INFINITY; a peak of 0.5 gives about -6.0 dB.
    return peak > 0 ? 20 * std::log10(peak) : -INFINITY;
}

// Stereo noise through the plug-in in blocks, timed: processing only.
void Benchmark(CVstHost& host, const SOptions& o, int rate) {
    // The noise is made before any timing starts, so only Process is timed.
    const size_t frames = static_cast<size_t>(o.Bench * rate);
    std::vector<float> left(frames), right(frames), outL(frames), outR(frames);
    // A fixed seed, so every run times the same noise. Each value uses 16 bits of the state and
    // spans -0.5 up to just below 0.5.
    uint32_t state = 1;
    for (size_t i = 0; i < frames; i++) {
        state = state * 1664525u + 1013904223u;
        left[i] = static_cast<float>((state >> 8) & 0xFFFF) / 65536.0f - 0.5f;
        state = state * 1664525u + 1013904223u;
        right[i] = static_cast<float>((state >> 8) & 0xFFFF) / 65536.0f - 0.5f;
    }
    const int automated = o.Automate.empty() ? -1 : host.FindParameter(o.Automate);
    // A shared machine stalls a pass now and then: the fastest of several is the cost of
    // the code, the median shows how much the machine got in the way.
    const int passes = 5;
    std::vector<double> seconds;
    size_t blocks = 0;
    for (int pass = 0; pass < passes; pass++) {
        const auto start = std::chrono::steady_clock::now();
        // blocks keeps counting across passes, so an automated parameter switches between 0.3 and
        // 0.7 at every block of every pass.
        for (size_t at = 0; at < frames; at += static_cast<size_t>(o.Block), blocks++) {
            const int n = static_cast<int>(std::min<size_t>(o.Block, frames - at));
            if (automated >= 0) host.SetParameter(automated, (blocks % 2) ? 0.3f : 0.7f);
            host.Process(&left[at], &right[at], &outL[at], &outR[at], n);
        }
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // After sorting, seconds[0] is the fastest pass and seconds[2] the median of the five. factor
    // divides audio time by wall time: 10 s of audio in 0.05 s is 200x.
    std::sort(seconds.begin(), seconds.end());
    auto factor = [&](double s) { return s > 0 ? o.Bench / s : 0.0; };
    std::printf("bench: %.0f s of audio, %d passes, median %.0fx, fastest %.3f s: %.0fx real "
                "time%s\n",
                o.Bench, passes, factor(seconds[passes / 2]), seconds[0], factor(seconds[0]),
                automated >= 0 ? (", automating " + o.Automate + " every block").c_str() : "");
}

// A room's measures: the left output's response to one full-scale sample in the left
// input, on a fresh instance.
SRoomMeasures MeasureSettings(const SOptions& o, int rate, int preset) {
    // A new instance, so no reverb tail or earlier setting from another measurement can leak into
    // this one.
    CVstHost measuring(o.Plugin, rate, o.Block);
    if (preset >= 0) ApplyPreset(measuring, preset);
    // With a preset from the table, the name in --preset is passed as empty so that it does not
    // override that preset. The --param values are still applied on top of every preset.
    ApplyParams(measuring, o.Params, preset >= 0 ? "" : o.Preset);
    SStereo pulse;
    pulse.SampleRate = rate;
    pulse.Left.assign(1, 1.0f);
    pulse.Right.assign(1, 0.0f);
    double tail = 0;
    // The tail always runs until the gate closes, and the progress bar is off; only the left
    // output is measured.
    return MeasureRoom(Render(measuring, pulse, -1, true, &tail).Left, rate);
}

// The settings' measures, or with --list-presets a table of every preset's.
void Measure(const SOptions& o, int rate) {
    auto line = [](const char* bank, const char* name, const char* size, const SRoomMeasures& m) {
        std::printf("| %s | %s | %s | %.2f s | %.2f s | %.1f ms |\n", bank, name, size, m.T30,
                    m.Edt, m.FirstReflection * 1000);
    };
    std::printf(
        "| bank | preset | room | T30 | EDT | first reflection |\n|---|---|---|---|---|---|\n");
    auto size = [](const double* v, char* text) {
        // Maps each value from 0..1 onto 10 to 30 m: a value of 0.5 gives 20 m.
        std::snprintf(text, 32, "%.0f m × %.0f m", 10 + 20 * v[8], 10 + 20 * v[9]);
    };
    char room[32];
    if (!o.ListPresets) {
        const int preset = o.Preset.empty() ? -1 : KestrelFindPreset(o.Preset.c_str());
        double values[KestrelPropertyCount];
        // An instance used only to read back the values after the preset and --param, so that the
        // room label shows what is really being measured.
        CVstHost settings(o.Plugin, rate, o.Block);
        ApplyParams(settings, o.Params, o.Preset);
        for (int i = 0; i < KestrelPropertyCount; i++)
            values[i] = settings.Parameters()[static_cast<size_t>(i)].Value;
        size(values, room);
        // MeasureSettings is given -1, so it applies the same --preset and --param itself on its
        // own new instance.
        line("", preset >= 0 ? KestrelPresets[preset].Name : "(these settings)", room,
             MeasureSettings(o, rate, -1));
        return;
    }
    for (int i = 0; i < KestrelPresetCount; i++) {
        size(KestrelPresets[i].Values, room);
        line(KestrelPresetBanks[KestrelPresets[i].Bank], KestrelPresets[i].Name, room,
             MeasureSettings(o, rate, i));
    }
}

int Run(const SOptions& o) {
    SStereo dry;
    if (!o.Input.empty()) {
        dry = ReadAudio(o.Input);
        // Only a --rate that differs from the file's rate is refused; the same rate given twice is
        // accepted.
        if (o.Rate && o.Rate != dry.SampleRate)
            throw SUsageError("'" + o.Input + "' is " + std::to_string(dry.SampleRate) +
                              " Hz; --rate does not resample");
    } else {
        // Without INPUT or --demo, dry has a rate but no frames; it sets the rate for
        // --list-params, --measure, --bench and --editor.
        dry.SampleRate = o.Rate ? o.Rate : 44100;
        if (o.Demo) dry = DemoSignal(dry.SampleRate);
    }
    auto host = std::make_unique<CVstHost>(o.Plugin, dry.SampleRate, o.Block);
    // The presets are ours: given to another plug-in by index, they would set its
    // parameters to values that mean nothing there.
    if ((!o.Preset.empty() || o.ListPresets) && host->Effect()->uniqueID != KestrelVst2UniqueId)
        throw SUsageError("--preset and --list-presets are for BM Kestrel's own presets; '" +
                          o.Plugin + "' is another plug-in");
    ApplyParams(*host, o.Params, o.Preset);
    // With --measure, the table that Measure prints already lists every preset.
    if (o.ListPresets && !o.Measure)
        for (int i = 0; i < KestrelPresetCount; i++)
            std::printf("%s: %s\n", KestrelPresetBanks[KestrelPresets[i].Bank],
                        KestrelPresets[i].Name);
    if (o.Measure) Measure(o, dry.SampleRate);
    if (o.List) {
        for (const SParameterInfo& p : host->Parameters())
            std::printf("%3d  %-14s %.6f  %s\n", p.Index, ("\"" + p.FullName + "\"").c_str(),
                        p.Value, p.Display.c_str());
    }
    if (!o.Ir.empty()) {
        // The response to one full-scale sample in both inputs, on a fresh instance.
        CVstHost measuring(o.Plugin, dry.SampleRate, o.Block);
        ApplyParams(measuring, o.Params, o.Preset);
        SStereo pulse;
        pulse.SampleRate = dry.SampleRate;
        pulse.Left.assign(1, 1.0f);
        // Unlike the room measures, the pulse here goes into both inputs.
        pulse.Right.assign(1, 1.0f);
        double tail = 0;
        SStereo response = Render(measuring, pulse, o.Tail, true, &tail);
        PlotImpulseResponse(o.Ir, response, 75.0);
        if (!o.Quiet) std::printf("impulse response: %s\n", o.Ir.c_str());
    }
    if (o.Bench > 0) Benchmark(*host, o, dry.SampleRate);
    if (!o.Editor.empty()) {
        WriteEditorPicture(*host, o.Editor);
        if (!o.Quiet) std::printf("editor: %s\n", o.Editor.c_str());
    }
    // Everything from here on is for OUTPUT only.
    if (o.Output.empty()) return 0;
    if (!o.Dry.empty()) WriteAudio(o.Dry, dry, o.Float);
    // Only the render is timed, not the writing of the file; that is the time the summary's speed
    // factor uses.
    const auto start = std::chrono::steady_clock::now();
    double tail = 0;
    const SStereo wet = Render(*host, dry, o.Tail, o.Quiet, &tail);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const SWritten written = WriteAudio(o.Output, wet, o.Float);
    // Only a warning: the file has already been written, with the samples clipped.
    if (written.Clipped > 0)
        std::fprintf(stderr,
                     "kestrel-render: warning: %zu samples beyond full scale were clipped (peak "
                     "%+.1f dBFS); lower the Gain or write --float\n",
                     written.Clipped, written.PeakDb);
    if (!o.Quiet) {
        // audio counts the tail too, so the speed factor covers every frame that went through
        // Process.
        const double audio = wet.Frames() / double(wet.SampleRate);
        std::printf("%s: %.1f s at %d Hz, peak %.1f dBFS, tail %.2f s to -90 dB, "
                    "rendered %.0fx faster than real time\n",
                    o.Output.c_str(), audio, wet.SampleRate, PeakDb(wet), tail,
                    seconds > 0 ? audio / seconds : 0.0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Past a file-size limit, a write then fails (and the old file is kept) instead of
    // the signal ending the program with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        // SUsageError is caught before std::exception because it is also a runtime_error; in the
        // other order it would be reported as a plain failure with status 1.
        return Run(Parse(argc, argv));
    } catch (const SUsageError& e) {
        std::fprintf(stderr, "kestrel-render: %s (see --help)\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrel-render: %s\n", e.what());
        return 1;
    }
}
