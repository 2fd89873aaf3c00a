// Writes one .vstpreset file a factory preset, from the presets' table, for hosts that
// list the files of the VST 3 preset folders:   kestrel-vst3-presets FOLDER
// makes FOLDER/BANK/NAME.vstpreset. Each file is the container hosts read (little-endian
// integers): 'VST3', version 1, the processor's class ID as 32 hex digits, the offset of
// the chunk list; then one 'Comp' chunk, the processor's state (the property block with
// the preset's values, then the trailer naming the program); then the list. A host loads
// it as it loads a session's state.
#include "plugin/FactoryPresets.h"
#include "plugin/FormatIds.h"
#include "plugin/PropertyState.h"
#include "reverb/Parameters.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void Put(std::vector<unsigned char>& bytes, uint64_t value, int width) {
    for (int b = 0; b < width; b++)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * b)));
}

std::vector<unsigned char> PresetFile(const std::vector<unsigned char>& state) {
    std::vector<unsigned char> file = {'V', 'S', 'T', '3'};
    Put(file, 1, 4);
    char id[33];
    std::snprintf(id, sizeof id, "%08X%08X%08X%08X", KestrelVst3ProcessorWords[0],
                  KestrelVst3ProcessorWords[1], KestrelVst3ProcessorWords[2],
                  KestrelVst3ProcessorWords[3]);
    file.insert(file.end(), id, id + 32);
    const uint64_t chunk = 48, list = chunk + state.size();
    Put(file, list, 8);
    file.insert(file.end(), state.begin(), state.end());
    file.insert(file.end(), {'L', 'i', 's', 't'});
    Put(file, 1, 4);
    file.insert(file.end(), {'C', 'o', 'm', 'p'});
    Put(file, chunk, 8);
    Put(file, state.size(), 8);
    return file;
}

bool Write(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrel-vst3-presets FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int n = 0; n < KestrelPresetCount; n++) {
        const SKestrelPreset& p = KestrelPresets[n];
        const std::string bank = folder + "/" + KestrelPresetBanks[p.Bank];
        std::error_code failed;
        std::filesystem::create_directories(bank, failed);
        std::vector<unsigned char> state = KestrelWriteValues(p.Values, KestrelPropertyCount);
        KestrelAppendSwitches(state, {false, n + 1}); // not bypassed; program n + 1
        const std::string path = bank + "/" + p.Name + ".vstpreset";
        if (!Write(path, PresetFile(state))) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
