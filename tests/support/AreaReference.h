// A plain area filter, written apart from the editor's: a picture of bw × bh pixels
// (0x00BBGGRR from pixel(x, y)) shrunk or grown to width × height, each pixel the exact
// mean of the area it covers, rounded half up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename Pixel>
std::vector<uint32_t> AreaFiltered(int64_t bw, int64_t bh, Pixel pixel, int width, int height) {
    std::vector<uint32_t> out;
    for (int64_t y = 0; y < height; y++)
        for (int64_t x = 0; x < width; x++) {
            // In 1/width (1/height) parts of a source pixel: this pixel spans
            // [x·bw, (x+1)·bw), and source pixel k spans [k·width, (k+1)·width).
            int64_t sum[3] = {0, 0, 0};
            for (int64_t j = y * bh / height; j * height < (y + 1) * bh; j++)
                for (int64_t i = x * bw / width; i * width < (x + 1) * bw; i++) {
                    const int64_t wx =
                        std::min((i + 1) * width, (x + 1) * bw) - std::max(i * width, x * bw);
                    const int64_t wy =
                        std::min((j + 1) * height, (y + 1) * bh) - std::max(j * height, y * bh);
                    const uint32_t p = pixel(static_cast<int>(i), static_cast<int>(j));
                    for (int c = 0; c < 3; c++)
                        sum[c] += wx * wy * ((p >> (8 * c)) & 0xFF);
                }
            const int64_t total = bw * bh;
            uint32_t value = 0;
            for (int c = 0; c < 3; c++)
                value |= static_cast<uint32_t>((2 * sum[c] + total) / (2 * total)) << (8 * c);
            out.push_back(value);
        }
    return out;
}
