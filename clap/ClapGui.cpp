// The editor as the CLAP gui extension: embedded only ("x11", served by the host's timers
// and descriptors, which create requires; "win32" with its message loop), the same editor and
// gestures as every format. Main thread; no lock but the editor's own.
#include "clap/ClapPlugin.h"

#include <cstring>

namespace {
#if defined(_WIN32)
constexpr const char* Api = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* Api = CLAP_WINDOW_API_X11;
#endif
constexpr uint32_t IdleMs = 30;
} // namespace

// What the plug-in can do, whatever this host offers: hosts ask it of an instance made
// with no extensions at all, and take the answer for the plug-in type.
bool CClapPlugin::GuiSupported(const char* api, bool floating) const {
    return api && !floating && std::strcmp(api, Api) == 0;
}

bool CClapPlugin::GuiCreate(const char* api, bool floating) {
    if (!GuiSupported(api, floating)) return false;
#if !defined(_WIN32)
    // Nothing else would ever call the editor back: no idle call in CLAP.
    const bool served = HostTimers && HostTimers->register_timer && HostTimers->unregister_timer &&
                        HostFds && HostFds->register_fd && HostFds->unregister_fd;
    if (!served) {
        if (HostLog && HostLog->log)
            HostLog->log(HostRecord, CLAP_LOG_ERROR,
                         "BM Kestrel: no editor: on Linux it needs the host's timer-support and "
                         "posix-fd-support extensions, and this host offers them not");
        return false;
    }
#endif
    GuiDestroy();
    GuiMade = true; // the window comes with the parent
    return true;
}

void CClapPlugin::GuiDestroy() {
    if (Timer != CLAP_INVALID_ID && HostTimers) HostTimers->unregister_timer(HostRecord, Timer);
    if (Fd >= 0 && HostFds) HostFds->unregister_fd(HostRecord, Fd);
    Timer = CLAP_INVALID_ID;
    Fd = -1;
    Session.Close(); // after the descriptor is no longer watched
    GuiMade = false;
}

bool CClapPlugin::GuiSetScale(double scale) {
    return Session.SetHostScale(scale);
}

bool CClapPlugin::GuiSetParent(const clap_window_t* window) {
    if (!GuiMade || !window || !window->api || std::strcmp(window->api, Api) != 0) return false;
#if defined(_WIN32)
    return Session.Open(reinterpret_cast<uintptr_t>(window->win32), this);
#else
    if (!Session.Open(static_cast<uintptr_t>(window->x11), this)) return false;
    const int fd = Session.Descriptor();
    if (fd >= 0 && HostFds->register_fd(HostRecord, fd, CLAP_POSIX_FD_READ)) Fd = fd;
    if (!HostTimers->register_timer(HostRecord, IdleMs, &Timer)) Timer = CLAP_INVALID_ID;
    return true;
#endif
}

void CClapPlugin::GuiServe() {
    try {
        if (Session.Serve()) GuiAskResize();
    } catch (...) {
    }
}

void CClapPlugin::GuiAskResize() {
    if (HostGui && HostGui->request_resize)
        HostGui->request_resize(HostRecord, static_cast<uint32_t>(Session.Width()),
                                static_cast<uint32_t>(Session.Height()));
}

const clap_plugin_gui_t CClapPlugin::GuiTable = {
    [](const clap_plugin_t* p, const char* api, bool floating) -> bool {
        return Of(p)->GuiSupported(api, floating);
    },
    [](const clap_plugin_t*, const char** api, bool* floating) -> bool {
        if (api) *api = Api;
        if (floating) *floating = false;
        return true;
    },
    [](const clap_plugin_t* p, const char* api, bool floating) -> bool {
        try {
            return Of(p)->GuiCreate(api, floating);
        } catch (...) {
            return false;
        }
    },
    [](const clap_plugin_t* p) {
        try {
            Of(p)->GuiDestroy();
        } catch (...) {
        }
    },
    [](const clap_plugin_t* p, double scale) -> bool {
        try {
            return Of(p)->GuiSetScale(scale);
        } catch (...) {
            return false;
        }
    },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height) -> bool {
        if (!width || !height) return false;
        *width = static_cast<uint32_t>(Of(p)->Session.Width());
        *height = static_cast<uint32_t>(Of(p)->Session.Height());
        return true;
    },
    [](const clap_plugin_t*) -> bool { return false; },
    // One size only; hosts that ask get that answer rather than a failure to report.
    [](const clap_plugin_t*, clap_gui_resize_hints_t* hints) -> bool {
        if (!hints) return false;
        *hints = clap_gui_resize_hints_t{};
        return true;
    },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height) -> bool {
        if (!width || !height) return false;
        *width = static_cast<uint32_t>(Of(p)->Session.Width()); // one size only
        *height = static_cast<uint32_t>(Of(p)->Session.Height());
        return true;
    },
    [](const clap_plugin_t* p, uint32_t width, uint32_t height) -> bool {
        return width == static_cast<uint32_t>(Of(p)->Session.Width()) &&
               height == static_cast<uint32_t>(Of(p)->Session.Height());
    },
    [](const clap_plugin_t* p, const clap_window_t* window) -> bool {
        try {
            return Of(p)->GuiSetParent(window);
        } catch (...) {
            return false;
        }
    },
    [](const clap_plugin_t*, const clap_window_t*) -> bool { return false; },
    [](const clap_plugin_t*, const char*) {},
    [](const clap_plugin_t*) -> bool { return true; },
    [](const clap_plugin_t*) -> bool { return true; },
};

const clap_plugin_timer_support_t CClapPlugin::TimerTable = {
    [](const clap_plugin_t* p, clap_id) { Of(p)->GuiServe(); },
};

const clap_plugin_posix_fd_support_t CClapPlugin::FdTable = {
    [](const clap_plugin_t* p, int, uint32_t) { Of(p)->GuiServe(); },
};
