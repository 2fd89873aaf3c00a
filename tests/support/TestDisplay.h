// The X display of tests that need a real server. scripts/test runs them under a virtual
// server of its own and says so (KESTREL_REQUIRE_DISPLAY): there a display that cannot
// be opened is a fault and fails the test; elsewhere (a developer's console) it skips.
#pragma once

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) would collide

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

// A busy server can be slow to take a connection: a few tries over two seconds.
inline Display* OpenTestDisplay() {
    for (int attempt = 0;; attempt++) {
        if (Display* x = XOpenDisplay(nullptr)) return x;
        if (attempt == 20) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

inline bool DisplayRequired() {
    return std::getenv("KESTREL_REQUIRE_DISPLAY") != nullptr;
}

// The flags of a window's XEmbed info (bit 0: mapped), -1 when it carries none.
inline long XEmbedFlags(Display* x, Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom info = XInternAtom(x, "_XEMBED_INFO", False);
    XGetWindowProperty(x, w, info, 0, 2, False, info, &type, &format, &items, &left, &data);
    const long flags = items == 2 && data ? reinterpret_cast<long*>(data)[1] : -1;
    if (data) XFree(data);
    return flags;
}

// In a test or a fixture's SetUp: returns from it when x is null, failing or skipping.
#define REQUIRE_TEST_DISPLAY(x)                                                                    \
    if (!(x)) {                                                                                    \
        const char* shown = std::getenv("DISPLAY");                                                \
        if (DisplayRequired())                                                                     \
            FAIL() << "cannot open the X display '" << (shown ? shown : "") << "'";                \
        else                                                                                       \
            GTEST_SKIP() << "no X display (scripts/test runs these under a virtual server)";       \
    }
