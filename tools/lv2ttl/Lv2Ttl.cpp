// Writes the LV2 bundle's description (BMKestrel.ttl) from the constants the plug-in is
// built from: its URIs, name and vendor, the project's version, and each parameter's
// name and default, so the bundle can never say what the binaries do not. Run by the
// build; standard output.
#include "lv2/Lv2Ports.h"
#include "plugin/FormatIds.h"
#include "reverb/Kestrel.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// "Src Left X" is port symbol "src_left_x".
std::string Symbol(const char* name) {
    std::string s;
    for (const char* c = name; *c; c++)
        s += *c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return s;
}

// 0.2 as "0.2", 1 as "1.0": a Turtle decimal.
std::string Decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    std::string s = text;
    return s.find('.') == std::string::npos ? s + ".0" : s;
}

void AudioPort(int index, const char* direction, const char* symbol, const char* name) {
    std::printf("        a lv2:AudioPort, lv2:%s ;\n        lv2:index %d ;\n"
                "        lv2:symbol \"%s\" ;\n        lv2:name \"%s\"\n    ] , [\n",
                direction, index, symbol, name);
}

} // namespace

int main() {
    std::printf("@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n"
                "# Written by the build from the plug-in's constants. The values are the VST\n"
                "# parameters' normalised ones (0 to 1), so that the same values give the same\n"
                "# samples in both formats. There is no latency.\n");
    std::printf("<%s>\n    a lv2:Plugin, lv2:ReverbPlugin, doap:Project ;\n"
                "    doap:name \"%s\" ;\n    doap:maintainer [\n        foaf:name \"%s\"\n    ] ;\n"
                "    doap:license <urn:brightmoor:license> ;\n",
                KestrelLv2Uri, KestrelProductName, KestrelVendor);
    std::printf("    rdfs:comment \"A stereo room reverb: two sources and two listeners in a "
                "rectangular room, early reflections from an image-source model of the walls and "
                "a four-line feedback delay network for the tail. Copyright %s; all rights "
                "reserved.\" ;\n",
                KestrelVendor);
    std::printf("    lv2:minorVersion %d ;\n    lv2:microVersion %d ;\n"
                "    lv2:optionalFeature lv2:hardRTCapable ;\n    ui:ui <%s> ;\n    lv2:port [\n",
                KESTREL_LV2_MINOR, KESTREL_LV2_MICRO, KestrelLv2UiUri);
    AudioPort(0, "InputPort", "in_left", "In Left");
    AudioPort(1, "InputPort", "in_right", "In Right");
    AudioPort(2, "OutputPort", "out_left", "Out Left");
    AudioPort(3, "OutputPort", "out_right", "Out Right");
    for (int i = 0; i < KestrelPropertyCount; i++)
        std::printf("        a lv2:InputPort, lv2:ControlPort ;\n        lv2:index %u ;\n"
                    "        lv2:symbol \"%s\" ;\n        lv2:name \"%s\" ;\n"
                    "        lv2:default %s ;\n        lv2:minimum 0.0 ;\n"
                    "        lv2:maximum 1.0\n    ]%s",
                    KestrelAudioPorts + i, Symbol(KestrelPropertyNames[i]).c_str(),
                    KestrelPropertyNames[i], Decimal(CKestrel::DefaultValue(i)).c_str(), " , [\n");
    // The host's bypass switch: hosts that know the designation show it as their own.
    std::printf(
        "        a lv2:InputPort, lv2:ControlPort ;\n        lv2:index %u ;\n"
        "        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n"
        "        lv2:designation lv2:enabled ;\n"
        "        lv2:portProperty lv2:toggled , lv2:integer ;\n"
        "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1\n    ] .\n\n",
        KestrelEnabledPort);
    std::printf("<%s>\n    a ui:X11UI ;\n    lv2:requiredFeature ui:parent , ui:idleInterface ;\n"
                "    lv2:optionalFeature ui:resize , ui:touch ;\n"
                "    lv2:extensionData ui:idleInterface .\n",
                KestrelLv2UiUri);
    return 0;
}
