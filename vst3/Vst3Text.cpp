/*
 * Converts text between UTF-8 and UTF-16 fields. ToUtf16 decodes one code point at a time through
 * Decode and writes it as one or two units, stopping before any character that would not fit
 * beside the terminator. FromUtf16 joins surrogate pairs and writes each code point as one to four
 * bytes. Malformed input becomes U+FFFD in both directions.
 */
#include "vst3/Vst3Text.h"

namespace KestrelVst3 {

using Steinberg::char16;

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The next code point of UTF-8 text, and how many bytes it took.
char32_t Decode(const unsigned char* p, size_t* taken) {
    const unsigned char lead = p[0];
    // The lead byte gives the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14, so 3. A
    // continuation byte (10xxxxxx) or a byte of 0xF8 and above gives 0.
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    if (length == 0) return *taken = 1, Replacement;
    // The mask keeps the lead's payload bits: 0x7F >> 2 is 0x1F (five bits) for two bytes, 0x0F
    // for three, 0x07 for four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        // A byte that is not a continuation is left unconsumed, so it starts the next character. A
        // terminating 0 also stops here, so decoding never reads past the string's end.
        if ((p[i] & 0xC0) != 0x80) return *taken = static_cast<size_t>(i), Replacement;
        c = c << 6 | (p[i] & 0x3F);
    }
    *taken = static_cast<size_t>(length);
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms are rejected: C0 80 decodes to 0, below least[2] = 0x80, so it gives U+FFFD.
    // Surrogates and values above 0x10FFFF are rejected the same way.
    const bool valid = c >= least[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    return valid ? c : Replacement;
}

} // namespace

void ToUtf16(char16* to, size_t capacity, const char* from, size_t characters) {
    if (!to || capacity == 0) return;
    size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(from ? from : "");
    for (size_t count = 0; *p && count < characters; count++) {
        size_t taken = 0;
        const char32_t c = Decode(p, &taken);
        const size_t units = c > 0xFFFF ? 2 : 1;
        // For capacity 4 with n = 2, a two-unit character needs 2 + 2 + 1 = 5 > 4, so the loop
        // stops and to[2] becomes the terminator.
        if (n + units + 1 > capacity) break; // the field ends: no half character
        if (units == 2) {
            // U+1F600: c - 0x10000 = 0xF600, which gives 0xD800 + 0x3D = 0xD83D, then 0xDC00 +
            // 0x200 = 0xDE00.
            to[n++] = static_cast<char16>(0xD800 + ((c - 0x10000) >> 10));
            to[n++] = static_cast<char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            to[n++] = static_cast<char16>(c);
        }
        p += taken;
    }
    to[n] = 0;
}

std::string FromUtf16(const char16* from, size_t capacity) {
    std::string out;
    for (size_t i = 0; from && i < capacity && from[i]; i++) {
        char32_t c = from[i];
        // A pair is joined only when its low half lies within capacity; otherwise the lone high
        // half becomes U+FFFD below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < capacity && from[i + 1] >= 0xDC00 &&
            from[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (from[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = Replacement;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace KestrelVst3
