// A picture shown at a fractional scale: each window pixel is the mean of the source area
// it covers (an area, or box, filter). Because a whole-number enlargement is made of
// pixel blocks, this equals drawing at the next whole scale and then filtering down, but
// touches only the source's own pixels. UI thread; no lock (the container holds its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAreaScaler {
public:
    // A window of width × height over a source of sourceWidth × sourceHeight, each at least
    // as large as the source's and at most 16 times (a window pixel then covers at most
    // two source pixels in each direction). Throws const char* otherwise.
    CAreaScaler(int sourceWidth, int sourceHeight, int width, int height);

    int GetWidth() const { return static_cast<int>(Columns.size()); }
    int GetHeight() const { return static_cast<int>(Rows.size()); }

    // The window pixels [*x0, *x1) × [*y0, *y1) that source pixels [x, x + w) × [y, y + h)
    // reach: what a redraw of that source rectangle must filter again.
    void Reach(int x, int y, int w, int h, int* x0, int* y0, int* x1, int* y1) const;
    // The source pixel under the centre of window pixel (x, y); outside the window the
    // mapping goes on (a drag past the edge), floored.
    int SourceX(int x) const { return SourceOf(x, SourceWidth, GetWidth()); }
    int SourceY(int y) const { return SourceOf(y, SourceHeight, GetHeight()); }

    // Filters window pixels [x0, x1) × [y0, y1) (within the window) from source (RGB rows,
    // no padding) into a block of 24-bit DIB rows (blue, green, red; each row padded to
    // four bytes) of x1 − x0 pixels, kept until the next call.
    const unsigned char* Filter(const unsigned char* source, int x0, int y0, int x1, int y1);

private:
    // One window pixel along an axis: the first source pixel it covers, and how much of it
    // and of the next one, in parts of 1/window of a source pixel divided by the lengths'
    // common divisor (the two add up to the axis's Sum).
    struct STap {
        int First, Next;
        uint32_t Weight, NextWeight;
    };
    static std::vector<STap> Taps(int source, int window, uint32_t* sum);
    static int SourceOf(int v, int source, int window);
    // Source row `row` filtered across window columns [x0, x1): one of the two rows kept.
    const uint32_t* Across(const unsigned char* source, int row, int x0, int x1);

    int SourceWidth, SourceHeight;
    std::vector<STap> Columns, Rows;
    std::vector<unsigned char> Block;
    // Two source rows filtered across, R, G, B per window column, and which rows they are
    // (-1: none) for the columns of the current Filter call: a window row needs two
    // source rows, and the next window row mostly the same ones.
    std::vector<uint32_t> Kept[2];
    int KeptRow[2];
    // round(sum / Total), halves up, is (2 × sum + Total) × Inverse + Bias, truncated,
    // with no error (see the constructor).
    uint64_t Total;
    float Inverse, Bias;
};
