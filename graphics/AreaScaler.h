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
    // as large as the source's (the scale is at least 1: a window pixel then covers at
    // most two source pixels in each direction). Throws const char* otherwise.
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

    // Filters window pixels [x0, x1) of rows [y0, y1) from source (RGB rows, no padding)
    // into the window's picture: 24-bit DIB rows (blue, green, red; each row padded to four
    // bytes), kept from one call to the next.
    void Filter(const unsigned char* source, int x0, int y0, int x1, int y1);
    const unsigned char* Row(int y) const { return Pixels.data() + y * Stride; }

private:
    // One window pixel along an axis: the first source pixel it covers, and how much of it
    // and of the next one, in 1/window-length parts of a source pixel (the two add up to
    // the source's length).
    struct STap {
        int First, Next;
        uint32_t Weight, NextWeight;
    };
    static std::vector<STap> Taps(int source, int window);
    static int SourceOf(int v, int source, int window);

    int SourceWidth, SourceHeight;
    std::vector<STap> Columns, Rows;
    size_t Stride;
    std::vector<unsigned char> Pixels;
    // Division by the weights' total (sourceWidth × sourceHeight) as an exact multiply
    // and shift: a sum never exceeds 256 × total, so round(sum / total) is
    // (sum + total / 2) × Reciprocal >> Shift with no error (see Filter).
    uint64_t Total, Reciprocal;
    int Shift;
};
