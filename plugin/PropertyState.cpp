/*
 * Saves a machine's property values as a little-endian block (a magic, a count, then the values)
 * and reads that block back, followed by a trailer of 8-byte tag-and-value words holding host
 * switches. BlockLength checks the header and the size. KestrelParseState also checks the
 * trailer's framing before it writes any output, and KestrelReadState applies what it parsed.
 * KestrelWriteValues writes doubles only, although floats are accepted when reading.
 * KestrelAppendSwitches extends such a block, and KestrelReadSwitches walks the words after it.
 */
#include "plugin/PropertyState.h"
#include "machine/Machine.h"

#include <cstdint>
#include <cstring>

namespace {

// Assembles the value low byte first whatever the host's byte order, so the bytes 01 02 00 00
// always give 513.
uint32_t ReadU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// More values than any machine has: a block that claims more is not ours.
constexpr uint32_t MostValues = 4096;

// The trailer's words, each a tag and then its value.
constexpr unsigned char BypassTag[4] = {'K', 'B', 'Y', 'P'};
constexpr unsigned char ProgramTag[4] = {'K', 'P', 'R', 'G'};
constexpr unsigned char EditedTag[4] = {'K', 'E', 'D', 'T'};

// A word with any other tag ends KestrelReadSwitches' walk, and as the first trailer word it makes
// KestrelParseState refuse the state.
bool OurTag(const unsigned char* p) {
    return std::memcmp(p, BypassTag, 4) == 0 || std::memcmp(p, ProgramTag, 4) == 0 ||
           std::memcmp(p, EditedTag, 4) == 0;
}

// The block's length, or 0 for what is not a whole block.
size_t BlockLength(const unsigned char* data, size_t size) {
    if (!data || size < 8) return 0;
    const uint32_t magic = ReadU32(data), n = ReadU32(data + 4);
    if (magic != PropertyBlockDoubles && magic != PropertyBlockFloats) return 0;
    // The count is widened before multiplying, and MostValues bounds it. A float block with n = 3
    // is 8 + 12 = 20 bytes; a double block is 8 + 24 = 32.
    const size_t length = 8 + (magic == PropertyBlockFloats ? 4 : 8) * static_cast<size_t>(n);
    // A size beyond the length is accepted here; the caller decides what the rest may be.
    return n <= MostValues && size >= length ? length : 0;
}

} // namespace

bool KestrelParseState(const unsigned char* data, size_t size, double* values, int count,
                       int* held) {
    // Zeroed first, so a refused state reports no values.
    if (held) *held = 0;
    const size_t length = BlockLength(data, size);
    // What follows the block is nothing, or whole words of a trailer that begins with one of
    // ours (later builds may add words): a state cut inside its trailer is as corrupt as one
    // cut inside its values.
    if (!length || (size > length && ((size - length) % 8 != 0 || !OurTag(data + length))))
        return false;
    const uint32_t magic = ReadU32(data), n = ReadU32(data + 4);
    const size_t width = magic == PropertyBlockFloats ? 4 : 8;
    // Only the first count values are written, but held still reports n: with n = 10 and count =
    // 4, values[0..3] are set and *held is 10.
    for (uint32_t i = 0; i < n && static_cast<int>(i) < count; i++) {
        const unsigned char* p = data + 8 + width * i;
        if (width == 4) {
            const uint32_t bits = ReadU32(p);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            values[i] = f;
        } else {
            // The low word comes first, then the bits are reinterpreted through memcpy.
            const uint64_t bits = ReadU32(p) | uint64_t(ReadU32(p + 4)) << 32;
            std::memcpy(&values[i], &bits, sizeof(double));
        }
    }
    if (held) *held = static_cast<int>(n);
    return true;
}

bool KestrelReadState(CMachine* machine, const unsigned char* data, size_t size) {
    double values[64];
    // Capped at the stack array's 64. A count of zero or less sets nothing, although the block is
    // still checked.
    const int count = machine->PropertyCount < 64 ? machine->PropertyCount : 64;
    int held = 0;
    if (!KestrelParseState(data, size, values, count, &held)) return false;
    // When the block holds fewer values than the machine has, the properties past held keep their
    // current values.
    for (int i = 0; i < held && i < count; i++)
        machine->SetProperty(i, values[i]);
    return true;
}

std::vector<unsigned char> KestrelWriteValues(const double* values, int count) {
    // A negative count writes an 8-byte block declaring zero values.
    const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
    std::vector<unsigned char> bytes(8 + 8 * static_cast<size_t>(n));
    auto put = [&bytes](size_t at, uint64_t v, int width) {
        for (int b = 0; b < width; b++)
            bytes[at + b] = static_cast<unsigned char>(v >> (8 * b));
    };
    // Always the double magic, so every written block is 8 + 8n bytes.
    put(0, PropertyBlockDoubles, 4);
    put(4, n, 4);
    for (uint32_t i = 0; i < n; i++) {
        uint64_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        put(8 + 8 * static_cast<size_t>(i), bits, 8);
    }
    return bytes;
}

std::vector<unsigned char> KestrelWriteState(CMachine* machine) {
    std::vector<double> values(
        static_cast<size_t>(machine->PropertyCount > 0 ? machine->PropertyCount : 0));
    for (size_t i = 0; i < values.size(); i++)
        values[i] = machine->GetProperty(static_cast<int>(i));
    return KestrelWriteValues(values.data(), static_cast<int>(values.size()));
}

void KestrelAppendSwitches(std::vector<unsigned char>& state, const SKestrelSwitches& switches) {
    auto put = [&state](const unsigned char* tag, uint32_t value) {
        state.insert(state.end(), tag, tag + 4);
        for (int b = 0; b < 4; b++)
            state.push_back(static_cast<unsigned char>(value >> (8 * b)));
    };
    // Bypass and Program are written every time. Edited is written only when it is 0 or more, so
    // -1 reads back as absent.
    put(BypassTag, switches.Bypassed ? 1 : 0);
    put(ProgramTag, static_cast<uint32_t>(switches.Program > 0 ? switches.Program : 0));
    // The cast keeps only the low 32 bits of Edited.
    if (switches.Edited >= 0) put(EditedTag, static_cast<uint32_t>(switches.Edited));
}

SKestrelSwitches KestrelReadSwitches(const unsigned char* data, size_t size) {
    SKestrelSwitches switches;
    const size_t length = BlockLength(data, size);
    // Runs only when the block is valid. It stops at the first unknown tag or incomplete word, and
    // a repeated tag overwrites the earlier value.
    for (size_t at = length; length && at + 8 <= size && OurTag(data + at); at += 8) {
        const uint32_t value = ReadU32(data + at + 4);
        if (std::memcmp(data + at, BypassTag, 4) == 0)
            switches.Bypassed = value != 0;
        else if (std::memcmp(data + at, EditedTag, 4) == 0)
            switches.Edited = value;
        else if (value < 0x10000) // more presets than any list holds: none
            switches.Program = static_cast<int>(value);
    }
    // Fields whose word is missing keep their defaults.
    return switches;
}
