// The state a format saves: the machine's property block ('PH64': the magic, a count,
// that many doubles, little-endian; 'TsPh' with floats is read too). Reading checks the
// whole block before anything changes, so a foreign, short or corrupt one is refused.
// Any thread; no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CMachine;

// The block of the machine's current values.
std::vector<unsigned char> KestrelWriteState(CMachine* machine);
// The block of these values ('PH64'), for a side that keeps them without a machine.
std::vector<unsigned char> KestrelWriteValues(const double* values, int count);
// Sets the block's values on the machine (SetProperty: no automation) and says true; a
// block that is not a property block, or holds fewer values than it declares, or is
// followed by anything but a whole trailer (below), changes nothing and says false. Values past the
// machine's count are ignored.
bool KestrelReadState(CMachine* machine, const unsigned char* data, size_t size);
// The same check and values without a machine: values[0 … count) get what the block
// holds (the others are left alone), *held how many it held.
bool KestrelParseState(const unsigned char* data, size_t size, double* values, int count,
                       int* held);

// The host's switches that are not the machine's values (bypass, the factory preset last
// chosen) follow the block in a format's state, as a trailer of tagged 32-bit words:
// readers of the block alone (older builds among them) stop at its end, and the block
// keeps its layout. What a state lacks is as a state saved before there was a trailer:
// not bypassed, no preset chosen.
struct SKestrelSwitches {
    bool Bypassed = false;
    int Program = 0; // a format's program list: 0, the defaults; 1 + n, factory preset n
    // An edit side's own state: which values its editor moved (bit i, property i) since
    // it last read the processor's; -1, none said (a state from before there was a word).
    int64_t Edited = -1;
};
void KestrelAppendSwitches(std::vector<unsigned char>& state, const SKestrelSwitches& switches);
SKestrelSwitches KestrelReadSwitches(const unsigned char* data, size_t size);
