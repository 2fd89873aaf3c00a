// Writes the LV2 bundle's Turtle files from the constants the plug-in is built from: the
// description (BMKestrel.ttl: its URIs, name and vendor, the project's version, each
// parameter's name and default), the factory presets (presets/NAME.ttl, one a file, from
// the presets' table) and the manifest that lists them all, so the bundle can never say
// what the binaries do not. Run by the build:   kestrel-lv2-ttl BUNDLE_FOLDER
#include "lv2/Lv2Ports.h"
#include "plugin/FactoryPresets.h"
#include "plugin/FormatIds.h"
#include "reverb/Kestrel.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// 0.2 as "0.2", 1 as "1.0": a Turtle decimal.
std::string Decimal(double v) {
    // %g keeps six significant digits and drops trailing zeros, so 0.25 prints as "0.25" and 1 as
    // "1"; a value without a point gets ".0" so that Turtle reads it as a decimal and not as an
    // integer.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    std::string s = text;
    return s.find('.') == std::string::npos ? s + ".0" : s;
}

// The shortest decimal that reads back as the same float: a preset's value reaches the
// port exactly as the other formats' parameters hold it.
std::string FloatText(double v) {
    char text[32];
    // Tries 1, then 2, and so on up to 9 significant digits, and stops at the first text that
    // strtof turns back into the same float. For 0.1 this stops at one digit with "0.1". Nine
    // digits are always enough for a float, so the loop always ends with a usable text.
    for (int digits = 1; digits <= 9; digits++) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtof(text, nullptr) == static_cast<float>(v)) break;
    }
    std::string t = text;
    // A whole number such as 1 comes out as "1" and is given ".0". A text with an exponent already
    // reads as a Turtle double, so it is left as it is.
    return t.find('.') == std::string::npos && t.find('e') == std::string::npos ? t + ".0" : t;
}

// The same key also names the preset's file in WritePreset and in the manifest's rdfs:seeAlso, so
// a preset's URI and its file always come from one value.
std::string PresetUri(const SKestrelPreset& p) {
    return std::string(KestrelLv2Uri) + "#preset-" + KestrelPresetKey(p);
}

// A bank is a fragment of the plug-in's URI made from the bank's name; WritePreset and
// WriteManifest both call this, so a preset's pset:bank matches the bank declared in the manifest.
std::string BankUri(int bank) {
    return std::string(KestrelLv2Uri) + "#bank-" + KestrelKey(KestrelPresetBanks[bank]);
}

// On any failure this prints the reason and ends the program with status 1, so a bundle is never
// finished with one of its files missing.
FILE* Open(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return f;
}

void Close(FILE* f, const std::string& path) {
    // ferror catches a write that failed earlier, which the unchecked fprintf calls never report;
    // fclose flushes what is left, so a full disk shows up here.
    if (std::ferror(f) || std::fclose(f) != 0) {
        std::fprintf(stderr, "kestrel-lv2-ttl: %s could not be written\n", path.c_str());
        std::exit(1);
    }
}

// Every preset file and the manifest begins with these, because each Turtle file must declare the
// prefixes it uses on its own.
const char* const Prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";

// One file a preset: hosts read it only when the preset is loaded.
void WritePreset(const std::string& folder, const SKestrelPreset& p) {
    // The presets folder has to exist already; main creates it before the first call.
    const std::string path = folder + "/presets/" + KestrelPresetKey(p) + ".ttl";
    FILE* f = Open(path);
    std::fprintf(f,
                 "%s<%s>\n    a pset:Preset ;\n    lv2:appliesTo <%s> ;\n"
                 "    rdfs:label \"%s\" ;\n    pset:bank <%s> ;\n    lv2:port [\n",
                 Prefixes, PresetUri(p).c_str(), KestrelLv2Uri, p.Name, BankUri(p.Bank).c_str());
    // Each parameter becomes one blank node holding its symbol and value. Every node but the last
    // is followed by " , [" to open the next, and the last ends the statement with " .". The
    // values go through FloatText, so the port gets exactly the float that the other formats hold.
    for (int i = 0; i < KestrelPropertyCount; i++)
        std::fprintf(f, "        lv2:symbol \"%s\" ;\n        pset:value %s\n    ]%s",
                     KestrelParameters[i].Symbol, FloatText(p.Values[i]).c_str(),
                     i + 1 < KestrelPropertyCount ? " , [\n" : " .\n");
    Close(f, path);
}

// The plug-in, its editor, the banks and every preset, each preset's data in its file.
void WriteManifest(const std::string& folder) {
    // The manifest only names each preset, with its bank and label, and points to that preset's
    // file. A host can therefore list the presets without reading any of their port values.
    const std::string path = folder + "/manifest.ttl";
    FILE* f = Open(path);
    // The plug-in and its editor both point to BMKestrel.ttl, which main writes after this
    // manifest.
    std::fprintf(f,
                 "%s<%s>\n    a lv2:Plugin ;\n    lv2:binary <BMKestrel_dsp.so> ;\n"
                 "    rdfs:seeAlso <BMKestrel.ttl> .\n\n"
                 "<%s>\n    a ui:X11UI ;\n    ui:binary <BMKestrel_ui.so> ;\n"
                 "    rdfs:seeAlso <BMKestrel.ttl> .\n",
                 Prefixes, KestrelLv2Uri, KestrelLv2UiUri);
    for (int b = 0; b < KestrelPresetBankCount; b++)
        std::fprintf(f, "\n<%s>\n    a pset:Bank ;\n    rdfs:label \"%s\" .\n", BankUri(b).c_str(),
                     KestrelPresetBanks[b]);
    for (const SKestrelPreset& p : KestrelPresets)
        std::fprintf(f,
                     "\n<%s>\n    a pset:Preset ;\n    lv2:appliesTo <%s> ;\n"
                     "    rdfs:label \"%s\" ;\n    rdfs:seeAlso <presets/%s.ttl> .\n",
                     PresetUri(p).c_str(), KestrelLv2Uri, p.Name, KestrelPresetKey(p).c_str());
    Close(f, path);
}

// Each audio port ends by closing its own node and opening the next one with "] , [". For this
// reason the audio ports must come first, then the control ports, and the enabled port last, which
// closes the list with "] .".
void AudioPort(int index, const char* direction, const char* symbol, const char* name) {
    std::printf("        a lv2:AudioPort, lv2:%s ;\n        lv2:index %d ;\n"
                "        lv2:symbol \"%s\" ;\n        lv2:name \"%s\"\n    ] , [\n",
                direction, index, symbol, name);
}

} // namespace

int main(int argc, char** argv) {
    // A wrong call exits with status 2; a failed write exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrel-lv2-ttl BUNDLE_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The return value is ignored. If the folder already exists, mkdir fails and nothing changes.
    // Any other problem shows up when Open tries to write the first preset.
    mkdir((folder + "/presets").c_str(), 0755);
    for (const SKestrelPreset& p : KestrelPresets)
        WritePreset(folder, p);
    WriteManifest(folder);
    const std::string description = folder + "/BMKestrel.ttl";
    // From here on, stdout is the description file, so every printf below writes into
    // BMKestrel.ttl.
    if (!std::freopen(description.c_str(), "w", stdout)) {
        std::perror(description.c_str());
        return 1;
    }
    std::printf("@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n"
                "# Written by the build from the plug-in's constants. The values are the VST\n"
                "# parameters' normalised ones (0 to 1), so that the same values give the same\n"
                "# samples in both formats. There is no latency.\n");
    // Built once and placed in both the project block and the plug-in block, so the two never name
    // a different maintainer.
    const std::string maintainer =
        std::string("    doap:maintainer [\n        foaf:name \"") + KestrelVendor +
        "\" ;\n        foaf:mbox <mailto:" + KestrelVendorMail + "> ;\n        foaf:homepage <" +
        KestrelVendorHome + ">\n    ] ;\n";
    const char* const shortdesc = "Stereo room reverb";
    std::printf("<%s>\n    a doap:Project ;\n    doap:name \"%s\" ;\n"
                "    doap:shortdesc \"%s\" ;\n%s    doap:license <urn:brightmoor:license> .\n\n",
                KestrelLv2ProjectUri, KestrelProductName, shortdesc, maintainer.c_str());
    std::printf("<%s>\n    a lv2:Plugin, lv2:ReverbPlugin, doap:Project ;\n    lv2:project <%s> ;\n"
                "    doap:name \"%s\" ;\n    doap:shortdesc \"%s\" ;\n%s"
                "    doap:license <urn:brightmoor:license> ;\n",
                KestrelLv2Uri, KestrelLv2ProjectUri, KestrelProductName, shortdesc,
                maintainer.c_str());
    std::printf("    rdfs:comment \"A stereo room reverb: two sources and two listeners in a "
                "rectangular room, early reflections from an image-source model of the walls and "
                "a four-line feedback delay network for the tail. Copyright %s; all rights "
                "reserved.\" ;\n",
                KestrelVendor);
    // The version comes from the build's macros, so the description always carries the version the
    // binaries were built with.
    std::printf("    lv2:minorVersion %d ;\n    lv2:microVersion %d ;\n"
                "    lv2:optionalFeature lv2:hardRTCapable ;\n    ui:ui <%s> ;\n    lv2:port [\n",
                KESTREL_LV2_MINOR, KESTREL_LV2_MICRO, KestrelLv2UiUri);
    AudioPort(0, "InputPort", "in_left", "In Left");
    AudioPort(1, "InputPort", "in_right", "In Right");
    AudioPort(2, "OutputPort", "out_left", "Out Left");
    AudioPort(3, "OutputPort", "out_right", "Out Right");
    // A port shown in percent holds its fraction: a coefficient, 1 for 100 %. The others
    // map their 0 to 1 onto metres, hertz or decibels along a curve: no unit says that.
    for (int i = 0; i < KestrelPropertyCount; i++)
        std::printf("        a lv2:InputPort, lv2:ControlPort ;\n        lv2:index %u ;\n"
                    "        lv2:symbol \"%s\" ;\n        lv2:name \"%s\" ;\n"
                    "        lv2:default %s ;\n        lv2:minimum 0.0 ;\n"
                    "        lv2:maximum 1.0%s\n    ] , [\n",
                    KestrelAudioPorts + i, KestrelParameters[i].Symbol, KestrelPropertyNames[i],
                    Decimal(CKestrel::DefaultValue(i)).c_str(),
                    KestrelParameters[i].Scale == EKestrelScale::Percent
                        ? " ;\n        units:unit units:coef"
                        : "");
    // The host's bypass switch: hosts that know the designation show it as their own.
    std::printf(
        "        a lv2:InputPort, lv2:ControlPort ;\n        lv2:index %u ;\n"
        "        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n"
        "        lv2:designation lv2:enabled ;\n"
        "        lv2:portProperty lv2:toggled , lv2:integer ;\n"
        "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1\n    ] .\n\n",
        KestrelEnabledPort);
    // The editor's block. Hosts that cannot give it a parent window or an idle call cannot load
    // it, while resize, touch and the scale option are optional.
    std::printf("<%s>\n    a ui:X11UI ;\n    lv2:requiredFeature ui:parent , ui:idleInterface ;\n"
                "    lv2:optionalFeature ui:resize , ui:touch , opts:options ;\n"
                "    opts:supportedOption ui:scaleFactor ;\n"
                "    lv2:extensionData ui:idleInterface .\n",
                KestrelLv2UiUri);
    // Buffered text is flushed first, so a write that failed at the end still gives status 1 and
    // the build can notice it.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
