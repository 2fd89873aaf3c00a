// Any bytes as a property block: read only within its size, every value reported.
#include "machine/Machine.h"
#include "reverb/Parameters.h"

#include <cstddef>
#include <cstdint>

namespace {

// A machine that only records each property it is given, so ReadProperties can run with no host or
// audio attached.
class CFuzzMachine : public CMachine {
public:
    CFuzzMachine() : CMachine(nullptr) { PropertyCount = KestrelPropertyCount; }
    void Work() override {}
    void SetSampleRate(int) override {}
    void SetBlockSamples(int) override {}
    bool IsSynth() override { return false; }
    void SetProperty(int index, double value) override {
        // Indexes outside 0 … KestrelPropertyCount − 1 are dropped, so only Values' own slots are
        // ever written.
        if (index >= 0 && index < KestrelPropertyCount) Values[index] = value;
    }
    double Values[KestrelPropertyCount] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFuzzMachine machine;
    // Sizes above 0x7FFFFFFF are cut to the largest int, so the cast cannot turn them negative.
    machine.ReadProperties(reinterpret_cast<const char*>(data),
                           static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), false);
    return 0;
}
