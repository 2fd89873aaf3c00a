// Texts between the machine (UTF-8) and VST 3's UTF-16 fields, one way each, for every
// path: names, units, display texts, class info. Any thread; no lock.
#pragma once

#include "vst3/Vst3Base.h"

#include <cstddef>
#include <string>

namespace KestrelVst3 {

// UTF-8 into a field of `capacity` UTF-16 units, terminator included: cut where the
// field ends (or after `characters` characters), never inside a character; a malformed
// byte becomes U+FFFD.
void ToUtf16(Steinberg::char16* to, size_t capacity, const char* from,
             size_t characters = static_cast<size_t>(-1));
template <size_t N> void ToUtf16(Steinberg::char16 (&to)[N], const char* from) {
    ToUtf16(to, N, from);
}
// A host's UTF-16 text (read up to `capacity` units or its terminator) as UTF-8; a lone
// surrogate becomes U+FFFD.
std::string FromUtf16(const Steinberg::char16* from, size_t capacity);

} // namespace KestrelVst3
