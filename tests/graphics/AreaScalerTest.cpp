// The area filter between whole scales: against a plain one on random pictures at every
// quarter the editor can take, a redraw of part of the picture, and the mouse's mapping.
#include "graphics/AreaScaler.h"
#include "support/AreaReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int Width = 430, Height = 200;

// The scaler's block of window pixels [x0, x1) × [y0, y1), as 0x00BBGGRR values.
uint32_t BlockPixel(const unsigned char* block, int x0, int x1, int x, int y) {
    const size_t stride = (static_cast<size_t>(x1 - x0) * 3 + 3) & ~size_t{3};
    const unsigned char* p = block + y * stride + (x - x0) * 3; // blue, green, red
    return p[2] | p[1] << 8 | p[0] << 16;
}

} // namespace

TEST(AreaScaler, EveryQuarterScaleGivesThePlainFiltersPixels) {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    std::vector<unsigned char> source(Width * Height * 3);
    for (int quarters = 5; quarters < 16; quarters++) {
        if (quarters % 4 == 0) continue; // whole scales are pixel blocks, not filtered
        const double scale = quarters / 4.0;
        const int w = static_cast<int>(std::floor(Width * scale + 0.5));
        const int h = static_cast<int>(std::floor(Height * scale + 0.5));
        // Noise, with runs of the extremes where rounding is tightest.
        for (auto& v : source)
            v = static_cast<unsigned char>(random() % 4 == 0 ? (random() % 2) * 255 : random());
        CAreaScaler scaler(Width, Height, w, h);
        ASSERT_EQ(scaler.GetWidth(), w);
        const auto expected = AreaFiltered(
            Width, Height,
            [&](int x, int y) {
                const unsigned char* p = &source[(y * Width + x) * 3];
                return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
            },
            w, h);
        const unsigned char* block = scaler.Filter(source.data(), 0, 0, w, h);
        int differing = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                differing += BlockPixel(block, 0, w, x, y) != expected[y * w + x];
        EXPECT_EQ(differing, 0) << scale << " (seed " << seed << ")";

        // A part: the window pixels a source rectangle reaches, and the same values there.
        int x0, y0, x1, y1;
        scaler.Reach(101, 37, 23, 11, &x0, &y0, &x1, &y1);
        // Window pixel i covers [i, i + 1) × Width / w of the source.
        auto meets = [&](int i, int from, int to) {
            return int64_t{i} * Width < int64_t{to} * w &&
                   int64_t{i + 1} * Width > int64_t{from} * w;
        };
        EXPECT_TRUE(meets(x0, 101, 124) && !meets(x0 - 1, 101, 124)) << scale;
        EXPECT_TRUE(meets(x1 - 1, 101, 124) && !meets(x1, 101, 124)) << scale;
        block = scaler.Filter(source.data(), x0, y0, x1, y1);
        differing = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                differing += BlockPixel(block, x0, x1, x, y - y0) != expected[y * w + x];
        EXPECT_EQ(differing, 0) << scale;

        // The mouse: the centre of each window pixel lies in the source pixel it gives, and
        // positions past the edges go on outward.
        for (int x = 0; x < w; x++) {
            const double centre = (x + 0.5) * Width / w;
            ASSERT_EQ(scaler.SourceX(x), static_cast<int>(std::floor(centre))) << x;
        }
        EXPECT_EQ(scaler.SourceX(-1), -1);
        EXPECT_EQ(scaler.SourceY(h), Height);
    }
}

TEST(AreaScaler, SizesItCannotFilterExactlyAreRefused) {
    for (auto [w, h] : {std::pair{429, 200}, {430, 199}, {430 * 17, 200}, {0, 0}})
        EXPECT_THROW(CAreaScaler(Width, Height, w, h), const char*) << w << " x " << h;
}
