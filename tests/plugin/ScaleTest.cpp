// The editor's scale: from the screen's resolution, from the variables a user fixes it
// with, from a host's scale call; a fixed scale stays fixed, and what cannot be a scale is
// refused.
#include "plugin/EditorScale.h"
#include "support/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

TEST(Scale, ResolutionsOverridesAndHostCallsGiveTheScale) {
    // The nearest quarter to dpi / 96, halves up, from 1 to 4.
    const struct {
        double Dpi, Scale;
    } dpis[] = {{0, 1},      {-96, 1},   {NAN, 1},   {96, 1},      {108, 1.25},
                {120, 1.25}, {132, 1.5}, {144, 1.5}, {168, 1.75},  {192, 2},
                {239, 2.5},  {384, 4},   {1000, 4},  {INFINITY, 4}};
    for (const auto& d : dpis)
        EXPECT_EQ(KestrelScaleForDpi(d.Dpi), d.Scale) << d.Dpi << " dpi";

    // A host's factor: quarters, clamped to 1 … 4 near the range, refused (0) far from it.
    const struct {
        double Factor, Scale;
    } factors[] = {{1, 1},   {1.3, 1.25}, {1.875, 2}, {0.5, 1},  {6, 4},   {8, 4},       {0.49, 0},
                   {8.5, 0}, {100, 0},    {0, 0},     {-1.5, 0}, {NAN, 0}, {INFINITY, 0}};
    for (const auto& f : factors)
        EXPECT_EQ(KestrelScaleForFactor(f.Factor), f.Scale) << f.Factor;
    EXPECT_EQ(KestrelScaledLength(430, 1.25), 538);
    EXPECT_EQ(KestrelScaledLength(430, 1.75), 753);
    EXPECT_EQ(KestrelScaledLength(200, 1.5), 300);

    // A scale the user fixed wins over the screen and the host, and the desktop never
    // overrides it.
    const struct {
        const char* Kestrel;
        const char* Gdk;
        double Scale;
    } fixed[] = {{"3", nullptr, 3},     {nullptr, "2", 2},     {"2", "3", 2},
                 {"9", nullptr, 4},     {"junk", "2", 2},      {"1.25", nullptr, 1.25},
                 {"1.6", nullptr, 1.5}, {"0.5", "1.75", 1.75}, {"1.2.5", nullptr, 0}};
    for (const auto& f : fixed) {
        f.Kestrel ? setenv("KESTREL_UI_SCALE", f.Kestrel, 1) : unsetenv("KESTREL_UI_SCALE");
        f.Gdk ? setenv("GDK_SCALE", f.Gdk, 1) : unsetenv("GDK_SCALE");
        const char* what = f.Kestrel ? f.Kestrel : f.Gdk;
        EXPECT_EQ(KestrelFixedScale(), f.Scale) << what;
        CScaleWatch watch;
        double scale = 0;
        // A window the desktop would put at 1× (no display for it): still no change.
        EXPECT_EQ(watch.Changed(reinterpret_cast<HWND>(1), f.Scale, &scale), !f.Scale) << what;
        EXPECT_EQ(watch.FromHost(1.5, &scale), !f.Scale) << what;
    }
    unsetenv("KESTREL_UI_SCALE");
    unsetenv("GDK_SCALE");
    CScaleWatch free;
    double scale = 0;
    EXPECT_TRUE(free.Changed(reinterpret_cast<HWND>(1), 2, &scale)) << "unfixed, it follows";
    EXPECT_EQ(scale, 1);
    EXPECT_FALSE(free.FromHost(100, &scale)) << "a percentage is no factor";
    EXPECT_TRUE(free.FromHost(1.75, &scale));
    EXPECT_EQ(scale, 1.75);
    EXPECT_FALSE(free.Changed(reinterpret_cast<HWND>(1), 1.75, &scale))
        << "once the host gives the scale, the desktop no longer decides it";

    // A host's scale call through the VST 2 entry point: sizes in quarters; what cannot be
    // a scale changes nothing (the editor keeps 2×).
    CPluginHost host;
    AEffect* e = host.Open();
    host.Dispatch(e, effEditOpen, 0, 0, nullptr); // no display: headless
    auto size = [&] {
        ERect* rect = nullptr;
        host.Dispatch(e, effEditGetRect, 0, 0, &rect);
        return rect ? std::make_pair(rect->right - rect->left, rect->bottom - rect->top)
                    : std::make_pair(0, 0);
    };
    const VstInt32 pres = CCONST('P', 'r', 'e', 'S');
    const VstIntPtr aecs = CCONST('A', 'e', 'C', 's');
    EXPECT_EQ(host.Dispatch(e, effVendorSpecific, pres, aecs, nullptr, 2.0f), 1);
    EXPECT_EQ(size(), std::make_pair(860, 400));
    for (float bad : {0.0f, -1.0f, NAN, 100.0f, INFINITY}) {
        EXPECT_EQ(host.Dispatch(e, effVendorSpecific, pres, aecs, nullptr, bad), 0) << bad;
        EXPECT_EQ(size(), std::make_pair(860, 400)) << bad;
    }
    for (auto [factor, width, height] :
         {std::make_tuple(1.25f, 538, 250), std::make_tuple(1.5f, 645, 300),
          std::make_tuple(1.75f, 753, 350)}) {
        EXPECT_EQ(host.Dispatch(e, effVendorSpecific, pres, aecs, nullptr, factor), 1);
        EXPECT_EQ(size(), std::make_pair(width, height)) << factor;
    }
    host.Dispatch(e, effEditClose);
    host.Close(e);
}
