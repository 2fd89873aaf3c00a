#include "graphics/AreaScaler.h"

#include <algorithm>

namespace {

int64_t FloorDivide(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

CAreaScaler::CAreaScaler(int sourceWidth, int sourceHeight, int width, int height)
    : SourceWidth(sourceWidth), SourceHeight(sourceHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || width < sourceWidth || height < sourceHeight ||
        width > 16 * sourceWidth || height > 16 * sourceHeight)
        throw "CAreaScaler : Invalid Size";
    Columns = Taps(sourceWidth, width);
    Rows = Taps(sourceHeight, height);
    Stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    Pixels.assign(Stride * height, 0);
    // Exact when sum × error < 2^Shift, where sum < 256 × Total and the reciprocal's
    // error is below Total: 2^Shift ≥ 256 × Total² suffices.
    Total = static_cast<uint64_t>(sourceWidth) * sourceHeight;
    Shift = 8;
    while ((uint64_t{1} << (Shift - 8)) < Total * Total && Shift < 56)
        Shift++;
    if ((uint64_t{1} << (Shift - 8)) < Total * Total) throw "CAreaScaler : Invalid Size";
    Reciprocal = ((uint64_t{1} << Shift) + Total - 1) / Total;
}

std::vector<CAreaScaler::STap> CAreaScaler::Taps(int source, int window) {
    // Window pixel i covers [i × source, (i + 1) × source) and source pixel p covers
    // [p × window, (p + 1) × window), both in 1/window parts of a source pixel.
    std::vector<STap> taps(window);
    for (int i = 0; i < window; i++) {
        const int64_t start = int64_t{i} * source, end = start + source;
        const int first = static_cast<int>(start / window);
        const int64_t split = std::min<int64_t>(end, int64_t{first + 1} * window);
        taps[i].First = first;
        taps[i].Next = std::min(first + 1, source - 1);
        taps[i].Weight = static_cast<uint32_t>(split - start);
        taps[i].NextWeight = static_cast<uint32_t>(end - split);
    }
    return taps;
}

int CAreaScaler::SourceOf(int v, int source, int window) {
    return static_cast<int>(FloorDivide((2 * int64_t{v} + 1) * source, 2 * int64_t{window}));
}

void CAreaScaler::Reach(int x, int y, int w, int h, int* x0, int* y0, int* x1, int* y1) const {
    // Window pixel i meets source pixel p when i × source < (p + 1) × window and
    // (i + 1) × source > p × window.
    auto from = [](int p, int source, int window) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{p} * window / source, 0, window));
    };
    auto to = [](int p, int source, int window) {
        return static_cast<int>(
            std::clamp<int64_t>((int64_t{p} * window + source - 1) / source, 0, window));
    };
    *x0 = from(std::max(x, 0), SourceWidth, GetWidth());
    *y0 = from(std::max(y, 0), SourceHeight, GetHeight());
    *x1 = to(std::clamp(x + w, 0, SourceWidth), SourceWidth, GetWidth());
    *y1 = to(std::clamp(y + h, 0, SourceHeight), SourceHeight, GetHeight());
}

void CAreaScaler::Filter(const unsigned char* source, int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, GetWidth()), y1 = std::min(y1, GetHeight());
    const size_t sourceStride = static_cast<size_t>(SourceWidth) * 3;
    const uint64_t half = Total / 2;
    for (int j = y0; j < y1; j++) {
        const STap& r = Rows[j];
        const unsigned char* top = source + r.First * sourceStride;
        const unsigned char* bottom = source + r.Next * sourceStride;
        unsigned char* d = Pixels.data() + j * Stride + x0 * 3;
        for (int i = x0; i < x1; i++, d += 3) {
            const STap& c = Columns[i];
            const int a = c.First * 3, b = c.Next * 3;
            for (int k = 0; k < 3; k++) {
                const uint32_t upper = c.Weight * top[a + k] + c.NextWeight * top[b + k];
                const uint32_t lower = c.Weight * bottom[a + k] + c.NextWeight * bottom[b + k];
                const uint64_t sum = uint64_t{r.Weight} * upper + uint64_t{r.NextWeight} * lower;
                d[2 - k] = static_cast<unsigned char>(((sum + half) * Reciprocal) >> Shift);
            }
        }
    }
}
