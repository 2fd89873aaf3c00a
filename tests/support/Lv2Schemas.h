// LV2's own schema bundles (its vocabularies), as Debian's lv2-dev installs them. Tests read these
// and our bundle, and nothing else under /usr/lib/lv2: the other plug-ins a machine holds
// carry faults of their own, which are not ours to judge or to load. (tests/validators/check
// reads the quoted names below too.)
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> Lv2SchemaBundles() {
    std::vector<std::string> paths;
    for (const char* name : {"atom",    "buf-size",        "core",    "data-access", "dynmanifest",
                             "event",   "instance-access", "log",     "midi",        "morph",
                             "options", "parameters",      "patch",   "port-groups", "port-props",
                             "presets", "resize-port",     "schemas", "state",       "time",
                             "ui",      "units",           "uri-map", "urid",        "worker"})
        paths.push_back("/usr/lib/lv2/" + std::string(name) + ".lv2");
    return paths;
}
