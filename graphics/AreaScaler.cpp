#include "graphics/AreaScaler.h"

#include <algorithm>
#include <numeric>

namespace {

int64_t FloorDivide(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

size_t DibStride(int width) {
    return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
}

} // namespace

CAreaScaler::CAreaScaler(int sourceWidth, int sourceHeight, int width, int height)
    : SourceWidth(sourceWidth), SourceHeight(sourceHeight), KeptRow{-1, -1} {
    if (sourceWidth <= 0 || sourceHeight <= 0 || width < sourceWidth || height < sourceHeight ||
        width > 16 * sourceWidth || height > 16 * sourceHeight)
        throw "CAreaScaler : Invalid Size";
    uint32_t across = 0, down = 0;
    Columns = Taps(sourceWidth, width, &across);
    Rows = Taps(sourceHeight, height, &down);
    Block.assign(DibStride(width) * height, 0);
    for (auto& kept : Kept)
        kept.assign(static_cast<size_t>(width) * 3, 0);
    // round(sum / Total), halves up, is ⌊n / d⌋ with n = 2 × sum + Total, d = 2 × Total.
    // n / d is a whole number k or at most k − 1/d, so ⌊n × (1/d) + 1/(2d)⌋ is exact when
    // the arithmetic errs by less than 1/(2d). In float, n (below 2^24) is exact and three
    // roundings of a quotient below 256 err by under 3 × 2^−16 < 2^−14: d up to 2^13 is
    // safe. The editor's quarter scales need d ≤ 3440.
    Total = uint64_t{across} * down;
    const double d = 2.0 * static_cast<double>(Total);
    if (d > 0x1p13) throw "CAreaScaler : Invalid Size";
    Inverse = static_cast<float>(1 / d);
    Bias = static_cast<float>(0.5 / d);
}

std::vector<CAreaScaler::STap> CAreaScaler::Taps(int source, int window, uint32_t* sum) {
    // Window pixel i covers [i × source, (i + 1) × source) and source pixel p covers
    // [p × window, (p + 1) × window), both in 1/window parts of a source pixel; every
    // weight is a multiple of the lengths' greatest common divisor.
    const int64_t unit = std::gcd(source, window);
    std::vector<STap> taps(window);
    for (int i = 0; i < window; i++) {
        const int64_t start = int64_t{i} * source, end = start + source;
        const int first = static_cast<int>(start / window);
        const int64_t split = std::min<int64_t>(end, int64_t{first + 1} * window);
        taps[i].First = first;
        taps[i].Next = std::min(first + 1, source - 1);
        taps[i].Weight = static_cast<uint32_t>((split - start) / unit);
        taps[i].NextWeight = static_cast<uint32_t>((end - split) / unit);
    }
    *sum = static_cast<uint32_t>(source / unit);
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

const uint32_t* CAreaScaler::Across(const unsigned char* source, int row, int x0, int x1) {
    for (int k = 0; k < 2; k++)
        if (KeptRow[k] == row) return Kept[k].data();
    // Replace the row the caller no longer needs: rows come in order, so the lower one.
    const int slot = KeptRow[0] < KeptRow[1] ? 0 : 1;
    KeptRow[slot] = row;
    const unsigned char* s = source + static_cast<size_t>(row) * SourceWidth * 3;
    uint32_t* d = Kept[slot].data();
    for (int i = x0; i < x1; i++) {
        const STap& c = Columns[i];
        const unsigned char* a = s + c.First * 3;
        const unsigned char* b = s + c.Next * 3;
        for (int k = 0; k < 3; k++) // in the DIB's order: blue, green, red
            d[i * 3 + 2 - k] = c.Weight * a[k] + c.NextWeight * b[k];
    }
    return d;
}

const unsigned char* CAreaScaler::Filter(const unsigned char* source, int x0, int y0, int x1,
                                         int y1) {
    KeptRow[0] = KeptRow[1] = -1;
    const size_t stride = DibStride(x1 - x0);
    // Separable: a window pixel's sum is the rows' weights times the columns' sums, the
    // same whole numbers in any order, so each source row is filtered across once.
    for (int j = y0; j < y1; j++) {
        const STap& r = Rows[j];
        const uint32_t* top = Across(source, r.First, x0, x1) + x0 * 3;
        const uint32_t* bottom = Across(source, r.Next, x0, x1) + x0 * 3;
        unsigned char* d = Block.data() + (j - y0) * stride;
        const uint32_t total = static_cast<uint32_t>(Total);
        const float inverse = Inverse, bias = Bias;
        for (int i = 0; i < (x1 - x0) * 3; i++) {
            const uint32_t n = 2 * (r.Weight * top[i] + r.NextWeight * bottom[i]) + total;
            d[i] = static_cast<unsigned char>(
                static_cast<int32_t>(static_cast<float>(n) * inverse + bias));
        }
    }
    return Block.data();
}
