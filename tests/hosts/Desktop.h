// A desktop of its own for a real host's GUI: a private virtual X server with a small
// window manager, the host's processes started in groups of their own and always
// stopped, a user's input through xdotool, and windows and pixels read back through
// Xlib. Every wait is bounded.
#pragma once

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) would collide

#include "support/Shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using SClock = std::chrono::steady_clock;

inline void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits until found() gives something other than 0, or the time is up (then 0).
template <typename T> T WaitFor(int ms, const std::function<T()>& found) {
    const auto end = SClock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (T t = found()) return t;
        if (SClock::now() > end) return T{};
        Sleep(50);
    }
}

class CDesktop {
public:
    CDesktop() {
        // A server that dies before it can be reached (one that lost a race for its display
        // number, say) is replaced: three tries. One that lives gets as long as a loaded
        // machine needs to answer, within the bound.
        const auto end = SClock::now() + std::chrono::seconds(StartSeconds);
        for (int attempt = 0; attempt < 3 && !X && SClock::now() < end; attempt++) {
            if (attempt) Stop(Server), Server = -1;
            int fds[2];
            if (pipe(fds) != 0) return;
            ServerLog = "/tmp/kestrel-xvfb-" + std::to_string(getpid()) + "-" +
                        std::to_string(attempt) + ".log";
            // The server picks a free display and says which; no TCP, no other client.
            Server = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                            "1600x1000x24", "-nolisten", "tcp"},
                           ServerLog, {}, fds[1]);
            close(fds[1]);
            const std::string number = ReadDisplayNumber(fds[0], end);
            close(fds[0]);
            if (number.empty()) continue;
            Name = ":" + number;
            // Windows come and go while the tree is walked: a request on one that just
            // went fails, and that is an answer, not a reason to end the test program.
            XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
            while (!X && SClock::now() < end && waitpid(Server, nullptr, WNOHANG) == 0) {
                X = XOpenDisplay(Name.c_str());
                if (!X) Sleep(100);
            }
        }
        if (X) {
            Start({"openbox"}, "", {});
            Sleep(300);
        }
    }
    ~CDesktop() {
        for (auto it = Processes.rbegin(); it != Processes.rend(); ++it)
            Stop(*it);
        if (X) XCloseDisplay(X);
        Stop(Server);
        if (X) unlink(ServerLog.c_str());
    }
    // Why there is no desktop: the display asked for and what the last server said.
    std::string Failure() const {
        return "no virtual X server within " + std::to_string(StartSeconds) + " s (display '" +
               Name + "'); " + ServerLog + " says:\n" + Slurp(ServerLog);
    }
    bool Ready() const { return X != nullptr; }

    // A process in a group of its own on this display; output to log ("" for none).
    pid_t Start(const std::vector<std::string>& arguments, const std::string& log,
                const std::map<std::string, std::string>& env, int keep = -1) {
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            const int out =
                open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            for (int fd = 3; fd < 1024; fd++)
                if (fd != keep) close(fd);
            if (!Name.empty()) setenv("DISPLAY", Name.c_str(), 1);
            for (const auto& [key, value] : env)
                setenv(key.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (pid > 0 && keep < 0) Processes.push_back(pid);
        return pid;
    }
    // TERM to the group, then KILL after a grace period; true when it had exited by itself.
    static void Stop(pid_t pid) {
        if (pid <= 0) return;
        kill(-pid, SIGTERM);
        for (int i = 0; i < 60; i++) {
            if (waitpid(pid, nullptr, WNOHANG) != 0) return;
            Sleep(50);
        }
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The exit status once the process ends within ms (-1 if it does not).
    int Wait(pid_t pid, int ms) {
        int status = 0;
        const bool ended = WaitFor<bool>(ms, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) return -1;
        Processes.erase(std::remove(Processes.begin(), Processes.end(), pid), Processes.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    bool Alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

    // A user's input: xdotool on this display.
    bool Do(const std::string& what) {
        return RunShell("DISPLAY=" + Name + " xdotool " + what).Exit == 0;
    }
    void DoubleClick(int x, int y) {
        Do("mousemove " + std::to_string(x) + " " + std::to_string(y) +
           " click --repeat 2 --delay 80 1");
    }
    // Keys to a window, with the pointer off every editor.
    void Keys(Window w, const std::string& keys) {
        Do("mousemove 5 995 windowactivate --sync " + std::to_string(w) + " key --clearmodifiers " +
           keys);
    }
    // Keys to a window with the pointer over another (an editor inside it).
    void KeysOver(Window w, Window under, const std::string& keys) {
        const auto [x, y] = Origin(under);
        Do("mousemove " + std::to_string(x + 200) + " " + std::to_string(y + 100) +
           " windowactivate --sync " + std::to_string(w) + " key --clearmodifiers " + keys);
    }
    // A drag straight up from (x, y), as a user makes it.
    void DragUp(int x, int y, int pixels) {
        Do("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 mousedown 1");
        for (int dy = 5; dy <= pixels; dy += 5)
            Do("mousemove " + std::to_string(x) + " " + std::to_string(y - dy) + " sleep 0.08");
        Do("mouseup 1");
        Sleep(300);
    }

    // The top-level window whose title contains text (0: none yet).
    Window Titled(const std::string& text) { return Find(DefaultRootWindow(X), text); }
    // The viewable windows of the editor's size that carry XEmbed's info, as the editor's
    // own window does (a host's socket around it has the same size but not the info).
    std::vector<Window> Editors(int width = 430, int height = 200) {
        std::vector<Window> found;
        Collect(DefaultRootWindow(X), width, height, found);
        return found;
    }
    // Where a window's top left is on the screen.
    std::pair<int, int> Origin(Window w) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(X, w, DefaultRootWindow(X), 0, 0, &x, &y, &child);
        return {x, y};
    }
    // The top-level client window holding w: the one the window manager manages (it
    // carries WM_STATE) inside the frame that holds w.
    Window TopOf(Window w) {
        Window frame = w;
        for (;;) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(X, frame, &root, &parent, &children, &count)) return w;
            if (children) XFree(children);
            if (parent == root || !parent) break;
            frame = parent;
        }
        const Window client = Managed(frame);
        return client ? client : frame;
    }
    // The window manager has taken the top-level window holding w.
    bool IsManaged(Window w) {
        Window frame = w;
        for (;;) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(X, frame, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            if (parent == root || !parent) break;
            frame = parent;
        }
        return frame != w && Managed(frame) != 0 && Managed(frame) != frame;
    }
    std::vector<uint32_t> Pixels(Window w, int width, int height) {
        std::vector<uint32_t> pixels;
        XSync(X, False);
        XImage* image = XGetImage(X, w, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int y = 0; y < height; y++)
            for (int c = 0; c < width; c++) {
                const unsigned long p = XGetPixel(image, c, y);
                // The toolkit's colours: 0x00BBGGRR.
                pixels.push_back(
                    static_cast<uint32_t>((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16));
            }
        XDestroyImage(image);
        return pixels;
    }
    // The whole screen as a PNG, for a failing check's evidence.
    void Picture(const std::string& file) {
        RunShell("DISPLAY=" + Name + " import -window root " + file);
    }

    std::string Name; // ":N"
    Display* X = nullptr;

private:
    // A generous bound: on a machine busy with other jobs and X servers, a server has
    // taken more than the two seconds once allowed here.
    static constexpr int StartSeconds = 60;

    // The display number the server writes once it listens; "" when the server ends first
    // or the time is up.
    static std::string ReadDisplayNumber(int fd, SClock::time_point end) {
        std::string number;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - SClock::now());
            pollfd ready{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return "";
            char c = 0;
            if (read(fd, &c, 1) != 1) return "";
            if (c == '\n') return number;
            number += c;
        }
    }

    bool Embedded(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom info = XInternAtom(X, "_XEMBED_INFO", False);
        if (XGetWindowProperty(X, w, info, 0, 2, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success &&
            data)
            XFree(data);
        return type != 0;
    }
    Window Managed(Window w) {
        const Atom state = XInternAtom(X, "WM_STATE", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(X, w, state, 0, 0, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success &&
            data)
            XFree(data);
        if (type) return w;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(X, w, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; i++)
                found = Managed(children[i]);
            if (children) XFree(children);
        }
        return found;
    }
    Window Find(Window w, const std::string& text) {
        char* name = nullptr;
        if (XFetchName(X, w, &name) && name) {
            const bool match = std::string(name).find(text) != std::string::npos;
            XFree(name);
            XWindowAttributes a{};
            if (match && XGetWindowAttributes(X, w, &a) && a.map_state == IsViewable) return w;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(X, w, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; i++)
                found = Find(children[i], text);
            if (children) XFree(children);
        }
        return found;
    }
    void Collect(Window w, int width, int height, std::vector<Window>& found) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(X, w, &a) || a.map_state != IsViewable) return;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        const size_t before = found.size();
        if (XQueryTree(X, w, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; i++)
                Collect(children[i], width, height, found);
            if (children) XFree(children);
        }
        if (found.size() == before && a.width == width && a.height == height && Embedded(w))
            found.push_back(w);
    }

    pid_t Server = -1;
    std::string ServerLog;
    std::vector<pid_t> Processes;
};
