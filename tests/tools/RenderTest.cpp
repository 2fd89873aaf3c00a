// kestrel-render end to end: files in, files out, and its answers to mistakes.
#include <gtest/gtest.h>
#include <sndfile.h>

#include "PixelFont.h"
#include "Plot.h"
#include "plugin/FactoryPresets.h"
#include "support/Shell.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

SShellResult RunRender(const std::string& arguments) {
    return RunShell(std::string(KESTREL_RENDER) + " " + arguments);
}

// Every name lands in one directory, which mkdtemp makes on the first call only, since a static
// local is initialised once per process. Tests that pass the same name share, and overwrite, one
// file.
std::string Temp(const std::string& name) {
    static const std::string dir = [] {
        char pattern[] = "/tmp/kestrel-render-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return dir + "/" + name;
}

// Fills info from the file's header and returns the samples interleaved: frames times channels
// floats, so 22050 stereo frames give 44100 values. If the file does not open, the result is
// empty.
std::vector<float> ReadFrames(const std::string& path, SF_INFO* info) {
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, info);
    if (!file) return {};
    std::vector<float> data(static_cast<size_t>(info->frames * info->channels));
    sf_readf_float(file, data.data(), info->frames);
    sf_close(file);
    return data;
}

// The frame count is the sample count divided by channels: 600 values over 6 channels make 100
// frames. ASSERT_NE here returns from this helper only, not from the calling test.
void WriteFile(const std::string& path, int format, int channels, int rate,
               const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path;
    sf_writef_float(file, interleaved.data(),
                    static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(file);
}

void WriteMonoImpulse(const std::string& path, int frames) {
    // A single full-scale sample at frame 0 and silence after, in 32-bit float at 44.1 kHz. frames
    // must be at least 1, since data[0] is written.
    std::vector<float> data(frames, 0.0f);
    data[0] = 1.0f;
    WriteFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, data);
}

// One second of a 220 Hz sine at -1 dBFS: hot enough that the reverb at full Gain
// goes far past full scale.
std::vector<float> HotSine() {
    // 0.891 is about -1 dBFS, because 20·log10(0.891) is close to -1.
    std::vector<float> x(44100);
    for (size_t i = 0; i < x.size(); i++)
        x[i] = 0.891f * static_cast<float>(std::sin(2 * M_PI * 220 * i / 44100.0));
    return x;
}

} // namespace

TEST(Render, AShortFileThroughThePlugin) {
    // The .flac extension alone makes the output FLAC. The input is 0.5 s of mono at 44.1 kHz.
    const std::string in = Temp("click.wav"), out = Temp("click-wet.flac");
    WriteMonoImpulse(in, 22050);
    const SShellResult r = RunRender("--quiet --tail 0.5 " + in + " " + out);
    ASSERT_EQ(r.Exit, 0) << r.Output;
    SF_INFO info{};
    const std::vector<float> wet = ReadFrames(out, &info);
    // A mono input still comes out in stereo.
    ASSERT_EQ(info.channels, 2);
    // The input's 22050 frames plus --tail 0.5, which at 44100 Hz is another 22050.
    EXPECT_EQ(info.frames, 22050 + 22050);
    EXPECT_EQ(info.samplerate, 44100);
    // The mono input feeds both sources; the left listener hears the left source first,
    // 644 samples later at 0.333, and nothing before.
    for (int i = 0; i < 644; i++)
        ASSERT_EQ(wet[2 * i], 0.0f) << i;
    // Index 2·i is frame i of the left channel in the interleaved data.
    EXPECT_NEAR(wet[2 * 644], 0.333f, 1e-6);
}

TEST(Render, TheDemoWritesDryWetAndAPlot) {
    const std::string dry = Temp("dry.wav"), wet = Temp("wet.wav"), plot = Temp("ir.png");
    const SShellResult r = RunRender("--demo --dry " + dry + " --ir " + plot + " " + wet);
    ASSERT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find("faster than real time"), std::string::npos) << r.Output;
    SF_INFO d{}, w{};
    // Five seconds of stereo at 44.1 kHz: 5 × 44100 × 2 values.
    EXPECT_EQ(ReadFrames(dry, &d).size(), size_t(5 * 44100 * 2));
    EXPECT_GT(ReadFrames(wet, &w).size(), size_t(5 * 44100 * 2)) << "the tail follows the input";
    std::ifstream png(plot, std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    // A PNG file begins with one non-ASCII byte followed by the letters PNG, so only those three
    // letters are compared.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST(Render, ListsParametersWithTheirTexts) {
    // --param takes either a parameter's name or its index. The test looks for each text anywhere
    // in the listing, not on a particular line.
    const SShellResult r = RunRender("--list-params --param 'Room Width=1' --param 9=0.5");
    ASSERT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find("\"Room Width\"   1.000000  30m"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("20m"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("11025Hz"), std::string::npos);
}

// --preset sets the preset's fourteen values, exactly: the render equals one with the
// same values given one by one; a preset the table lacks is refused with the way to the
// list, and --list-presets lists every preset under its bank.
TEST(Render, APresetIsItsFourteenValues) {
    const std::string in = Temp("preset-in.wav");
    WriteMonoImpulse(in, 2000);
    // The first, middle and last presets stand for the whole table.
    for (int n : {0, KestrelPresetCount / 2, KestrelPresetCount - 1}) {
        std::string params;
        for (int i = 0; i < 14; i++) {
            char one[48];
            // %.9g prints enough significant digits to give back the exact float, so both renders
            // receive identical values.
            std::snprintf(one, sizeof one, " --param %d=%.9g", i, KestrelPresets[n].Values[i]);
            params += one;
        }
        const std::string a = Temp("preset-a.wav"), b = Temp("preset-b.wav");
        ASSERT_EQ(RunRender("--float --tail 1 --preset '" + std::string(KestrelPresets[n].Name) +
                            "' " + in + " " + a)
                      .Exit,
                  0);
        ASSERT_EQ(RunRender("--float --tail 1" + params + " " + in + " " + b).Exit, 0);
        SF_INFO ia{}, ib{};
        const std::vector<float> x = ReadFrames(a, &ia), y = ReadFrames(b, &ib);
        // The non-empty check stops two failed reads, both empty, from passing as equal.
        EXPECT_TRUE(!x.empty() && x == y) << KestrelPresets[n].Name;
    }
    const SShellResult none = RunRender("--preset 'Broom Cupboard' --list-params");
    // A preset name that is missing from the table exits with status 2.
    EXPECT_EQ(none.Exit, 2);
    EXPECT_NE(none.Output.find("no factory preset 'Broom Cupboard' (--list-presets lists them)"),
              std::string::npos)
        << none.Output;
    const SShellResult listed = RunRender("--list-presets");
    ASSERT_EQ(listed.Exit, 0) << listed.Output;
    for (const SKestrelPreset& p : KestrelPresets)
        EXPECT_NE(
            listed.Output.find(std::string(KestrelPresetBanks[p.Bank]) + ": " + p.Name + "\n"),
            std::string::npos)
            << p.Name;
}

// Every preset sounds different: two rooms of one size never have reverberation times
// within 5 % of each other. Measured by the renderer, as the README's table is.
TEST(Render, PresetsOfOneRoomSizeDifferInReverberationTime) {
    // --measure adds a table whose rows begin with "| ". Its second, third and fourth cells hold
    // the name, the room size and T30.
    const SShellResult r = RunRender("--list-presets --measure");
    ASSERT_EQ(r.Exit, 0) << r.Output;
    struct SRow {
        std::string Name, Size;
        double T30;
    };
    std::vector<SRow> rows;
    for (size_t at = r.Output.find("\n| "); at != std::string::npos;
         at = r.Output.find("\n| ", at + 1)) {
        // The row runs from its leading bar up to, but not including, the next newline.
        const std::string line = r.Output.substr(at + 1, r.Output.find('\n', at + 1) - at - 1);
        std::vector<std::string> cells;
        // Cells are cut at each " |". For "| 1 | A |" the bars are found at 3 and then 7, which
        // gives the cells "1" and "A".
        for (size_t from = 1, bar; (bar = line.find(" |", from)) != std::string::npos;
             from = bar + 2)
            cells.push_back(line.substr(from + 1, bar - from - 1));
        // This keeps only six-cell rows and skips the header (T30) and the dashed separator row.
        if (cells.size() == 6 && cells[3] != "T30" && cells[3].find("---") == std::string::npos)
            rows.push_back({cells[1], cells[2], std::atof(cells[3].c_str())});
    }
    // Exactly one measured row is expected for each preset.
    ASSERT_EQ(rows.size(), static_cast<size_t>(KestrelPresetCount)) << r.Output;
    for (size_t a = 0; a < rows.size(); a++) {
        EXPECT_GT(rows[a].T30, 0.05) << rows[a].Name;
        for (size_t b = a + 1; b < rows.size(); b++)
            if (rows[a].Size == rows[b].Size) {
                // Two rooms of one size fail when they are closer than 5 % of the longer time:
                // 1.00 s and 1.04 s differ by 0.04, which is under the 0.052 needed.
                EXPECT_GT(std::fabs(rows[a].T30 - rows[b].T30),
                          0.05 * std::max(rows[a].T30, rows[b].T30))
                    << rows[a].Name << " and " << rows[b].Name;
            }
    }
}

TEST(Render, MistakesGetOneClearLineAndAFailingStatus) {
    const std::string six = Temp("six.wav"), slow = Temp("slow.wav");
    // 600 values over six channels is 100 frames. The next file is 100 mono frames at 500 Hz,
    // below the 1000 Hz floor.
    WriteFile(six, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 44100, std::vector<float>(600, 0.1f));
    WriteFile(slow, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 500, std::vector<float>(100, 0.1f));
    // The size is recorded so that the case naming this file as its own output can be checked
    // afterwards for being left alone.
    const size_t sixBytes = Slurp(six).size();
    struct {
        std::string Arguments;
        int Exit;
        std::string Says;
    } cases[] = {
        {"/nonexistent/in.wav " + Temp("x.wav"), 1, "cannot read '/nonexistent/in.wav'"},
        {"--param 'Loudness=0.5' --list-params", 1, "unknown parameter 'Loudness'"},
        {"--param 'Src Lef=0.5' --list-params", 1, "unknown parameter 'Src Lef'"},
        {"--param 'Gain=loud' --list-params", 2, "bad value 'loud' for parameter 'Gain'"},
        {"--param 'Gain=1.5' --list-params", 2, "bad value '1.5'"},
        {"--param 99=0.5 --list-params", 1, "no parameter 99"},
        {"--plugin /nonexistent.so --list-params", 1, "cannot load '/nonexistent.so'"},
        {"--block 0 --demo " + Temp("y.wav"), 2, "bad block size"},
        {"--frobnicate", 2, "unknown option --frobnicate"},
        {"--automate 'Room Width' --list-params", 2, "--automate goes with --bench"},
        {"--bench 99999", 2, "bad benchmark length"},
        {"--bench 1 --automate Loudness", 1, "unknown parameter 'Loudness'"},
        {"", 2, "nothing to do"},
        {"--demo", 2, "--demo takes one OUTPUT file"},
        {"--ir " + Temp("ir.png") + " --tail 0", 2, "--ir with --tail 0 has nothing to plot"},
        {"--demo " + Temp("out.mp3"), 2, "one of .wav, .flac, .aif, .aiff or .ogg"},
        {six + " " + Temp("six-out.wav"), 1, "has 6 channels"},
        {slow + " " + Temp("slow-out.wav"), 1, "a whole number of Hz from 1000 to 768000"},
        {six + " " + six, 2, "is the input too"},
        {"--plugin " KESTREL_OTHER_PLUGIN " --preset 'Drum Room' --demo " + Temp("other.wav"), 2,
         "is another plug-in"},
        {"--plugin " KESTREL_OTHER_PLUGIN " --list-presets", 2, "is another plug-in"},
    };
    for (const auto& c : cases) {
        const SShellResult r = RunRender(c.Arguments);
        EXPECT_EQ(r.Exit, c.Exit) << c.Arguments << "\n" << r.Output;
        EXPECT_NE(r.Output.find(c.Says), std::string::npos) << c.Arguments << "\n" << r.Output;
        // Each mistake must produce exactly one line of output, whatever the exit status.
        EXPECT_EQ(std::count(r.Output.begin(), r.Output.end(), '\n'), 1) << r.Output;
    }
    EXPECT_EQ(Slurp(six).size(), sixBytes) << "the input given as output is left alone";
    // access returns -1 when the file does not exist.
    EXPECT_EQ(access(Temp("other.wav").c_str(), F_OK), -1) << "nothing rendered";
    // A shared object that is no plug-in: the compression library.
    const SShellResult notPlugin = RunRender("--plugin libz.so.1 --list-params");
    EXPECT_EQ(notPlugin.Exit, 1);
    EXPECT_NE(notPlugin.Output.find("is not a VST 2.4 plug-in"), std::string::npos)
        << notPlugin.Output;
}

// The peers comparison reads the last "N x real time" of this line, for us and for others.
TEST(Render, BenchmarkTimesFivePassesAndNamesTheAutomation) {
    // One second of audio in 256-frame blocks, with Room Width changed on each block.
    const SShellResult r = RunRender("--bench 1 --block 256 --automate 'Room Width'");
    ASSERT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find("bench: 1 s of audio, 5 passes, median "), std::string::npos)
        << r.Output;
    const size_t x = r.Output.find("x real time, automating Room Width every block");
    ASSERT_NE(x, std::string::npos) << r.Output;
    // The figure sits just after the last ": " before "x real time". atoi reads its whole-number
    // part, so "412x" gives 412, while a run slower than real time such as "0.8x" gives 0 and
    // fails.
    const size_t colon = r.Output.rfind(": ", x);
    EXPECT_GT(std::atoi(r.Output.c_str() + colon + 2), 0) << r.Output;
}

TEST(Render, HotMaterialClipsWithAWarningAndNeverWraps) {
    // The upper-case .WAV checks that the extension is matched regardless of case.
    const std::string in = Temp("hot.wav"), out = Temp("hot-wet.wav"), flt = Temp("hot-f.WAV");
    WriteFile(in, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, HotSine());
    const SShellResult r = RunRender("--quiet --tail 0.2 --param Gain=1 " + in + " " + out);
    ASSERT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find("samples beyond full scale were clipped (peak +"), std::string::npos)
        << r.Output;
    SF_INFO info{};
    const std::vector<float> wet = ReadFrames(out, &info);
    // With no --float option, the output keeps the input's 16-bit PCM format.
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << "the input's own sample format";
    // A step of two compares each sample with the previous one from the same channel. A wrapped
    // sample flips from near +1 to near -1, a jump of almost 2, while clipping stays at full
    // scale.
    for (size_t i = 2; i < wet.size(); i++)
        ASSERT_FALSE(std::fabs(wet[i] - wet[i - 2]) > 1.5f) << "wrapped at " << i / 2;
    // Float output holds it all, in any case of extension.
    const SShellResult f = RunRender("--quiet --float --tail 0.2 --param Gain=1 " + in + " " + flt);
    ASSERT_EQ(f.Exit, 0) << f.Output;
    EXPECT_EQ(f.Output.find("clipped"), std::string::npos) << f.Output;
    SF_INFO fi{};
    const std::vector<float> loud = ReadFrames(flt, &fi);
    EXPECT_EQ(fi.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Float output keeps peaks above full scale, so a peak over 1.5 must survive.
    EXPECT_GT(*std::max_element(loud.begin(), loud.end()), 1.5f);
}

TEST(Render, TheExtensionChoosesTheContainerAndShortFilesAreNamed) {
    const std::string in = Temp("short.wav"), out = Temp("short-wet.FLAC");
    // 1000 mono 16-bit frames make 2000 bytes of sample data. Cutting the last 1000 bytes leaves
    // 500 frames behind a header that still claims 1000.
    WriteFile(in, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, std::vector<float>(1000, 0.1f));
    // Cut the file: its header still promises 1000 frames.
    const std::string whole = Slurp(in);
    std::ofstream(in, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 1000);
    // With --tail 0 the output has exactly the frames that were read, so 500 are expected.
    const SShellResult r = RunRender("--quiet --tail 0 " + in + " " + out);
    ASSERT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find("says it holds 1000 frames but holds 500"), std::string::npos)
        << r.Output;
    SF_INFO info{};
    ReadFrames(out, &info);
    // The upper-case .FLAC extension still selects FLAC.
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(info.frames, 500);
}

TEST(Render, AFailedWriteKeepsThePreviousFileAndLeavesNothingBehind) {
    const std::string in = Temp("long.wav");
    WriteFile(in, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, HotSine());
    char pattern[] = "/tmp/kestrel-full-XXXXXX";
    // A directory of its own lets the entry count see only this render's files.
    const std::string folder = mkdtemp(pattern), out = folder + "/wet.wav";
    std::ofstream(out) << "the take from yesterday";
    // Past 64 KiB every write fails, as on a full disk.
    const SShellResult r = RunShell("ulimit -f 64; exec " + std::string(KESTREL_RENDER) +
                                    " --quiet --tail 1 " + in + " " + out);
    EXPECT_EQ(r.Exit, 1) << r.Output;
    EXPECT_NE(r.Output.find("could not write all of '" + out + "'"), std::string::npos) << r.Output;
    EXPECT_EQ(Slurp(out), "the take from yesterday");
    int entries = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            entries += e->d_name[0] != '.' || std::strlen(e->d_name) > 2;
        closedir(d);
    }
    EXPECT_EQ(entries, 1) << "only the old file";
}

TEST(RenderPlot, TimeLabelsNeverRunIntoEachOther) {
    for (double span : {300.0, 450.0, 1000.0, 2600.0, 7500.0, 30000.0, 30075.0, 600000.0}) {
        // step/span·756 is the distance between ticks in the units TextWidth5x7 measures, with
        // span spread across 756.
        const double step = PlotTickStep(span, 756);
        char last[32];
        // The last tick's label is floor(span/step)·step printed with %g. Assuming a step of 1000,
        // a span of 7500 would be labelled "7000".
        std::snprintf(last, sizeof last, "%g", std::floor(span / step) * step);
        EXPECT_GE(step / span * 756, TextWidth5x7(last) + PlotLabelGap) << span;
        EXPECT_GE(span / step, 3) << "at least a few ticks for " << span;
    }
}

// Without --tail the render goes on until the reverb has fallen below -90 dBFS and stops
// at its last sample above that: the last sample is between -90 and -70 dBFS, after a
// tail of more than a quarter of a second and less than the 30 s cap.
// By default the file goes on until the reverb's gate closes, and ends after its last
// sample that is not zero: one below what a 24-bit file can hold, with no subnormal
// float before it.
TEST(Render, TheDefaultTailEndsWhereTheGateCloses) {
    const std::string in = Temp("tail.wav"), out = Temp("tail-wet.wav");
    WriteMonoImpulse(in, 4410);
    const SShellResult r = RunRender("--quiet --float " + in + " " + out);
    ASSERT_EQ(r.Exit, 0) << r.Output;
    SF_INFO info{};
    const std::vector<float> wet = ReadFrames(out, &info);
    // More than 4410 input frames plus a quarter second (11025 frames).
    ASSERT_GT(info.frames, 4410 + 44100 / 4);
    EXPECT_LT(info.frames, 4410 + 30 * 44100);
    // The last frame's two channels, whichever is larger.
    const float last = std::max(std::fabs(wet[wet.size() - 2]), std::fabs(wet.back()));
    EXPECT_GT(last, 0.0f);
    // 1/2^24 is about 6e-8: nonzero, yet below what a 24-bit sample can hold.
    EXPECT_LT(last, 1.0f / (1 << 24));
    EXPECT_EQ(std::count_if(wet.begin(), wet.end(),
                            [](float x) { return std::fpclassify(x) == FP_SUBNORMAL; }),
              0);
}
