// The CLAP file's Windows DLL under Wine, as a Windows host loads it: clap_entry, the
// factory, an instance, the same fixed input as the VST 2 DLL (compared with the Linux
// build's output), and the editor in a host's window following its monitor's DPI.
//
//   winhostclap BMKestrel.clap REFERENCE_FOLDER
#include "clap/ClapApi.h"

#include <windows.h>

#include "tests/windows/HostDesktop.h"
#include "tests/windows/WinCheck.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads the CLAP DLL, resolves clap_entry, checks its version and factory, and creates an instance
// that runs the fixed input in 256-frame blocks. The left channel of that output is compared with
// the Linux reference. A second instance, whose host offers only the gui extension, then puts its
// editor into a host frame, and its size is checked after the monitor DPI is raised. The stub
// callbacks here give empty event lists and refuse every output event. Each Check adds to Passes
// or Failures, and the exit code is 0 only when nothing failed.
uint32_t CLAP_ABI NoEvents(const clap_input_events_t*) {
    return 0;
}
const clap_event_header_t* CLAP_ABI NoEvent(const clap_input_events_t*, uint32_t) {
    return nullptr;
}
bool CLAP_ABI Refuse(const clap_output_events_t*, const clap_event_header_t*) {
    return false;
}
const void* CLAP_ABI NoExtension(const clap_host_t*, const char*) {
    return nullptr;
}
void CLAP_ABI Nothing(const clap_host_t*) {}

// A host that offers its gui extension alone, and records what size the plug-in asks for.
uint32_t AskedWidth = 0, AskedHeight = 0;
// The lambdas fill clap_host_gui_t in field order; only request_resize records anything, and it
// always accepts.
const clap_host_gui_t HostGui = {[](const clap_host_t*) {},
                                 [](const clap_host_t*, uint32_t w, uint32_t h) {
                                     AskedWidth = w, AskedHeight = h;
                                     return true;
                                 },
                                 [](const clap_host_t*) { return true; },
                                 [](const clap_host_t*) { return true; },
                                 [](const clap_host_t*, bool) {}};
// Only the gui id returns a table; every other extension query returns null.
const void* CLAP_ABI GuiExtension(const clap_host_t*, const char* id) {
    return std::strcmp(id, CLAP_EXT_GUI) == 0 ? &HostGui : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: winhostclap BMKestrel.clap REFERENCE_FOLDER\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    Check(library != nullptr, "the file loads");
    if (!library) return 1;
    // GetProcAddress finds the symbol only under its plain, undecorated name; the cast passes
    // through void* to turn the FARPROC into a data pointer.
    auto* entry = reinterpret_cast<const clap_plugin_entry_t*>(
        reinterpret_cast<void*>(GetProcAddress(library, "clap_entry")));
    // Short-circuiting means init, which receives the file's path, runs only when the entry exists
    // and reports major version 1.
    Check(entry && entry->clap_version.major == 1 && entry->init(argv[1]),
          "clap_entry exported undecorated, version 1, init");
    if (!entry) return 1;
    auto* factory =
        static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    Check(factory && factory->get_plugin_count(factory) == 1 &&
              std::strcmp(factory->get_plugin_descriptor(factory, 0)->name, "BM Kestrel") == 0,
          "the factory's one plug-in");
    if (!factory) return 1;
    // This first host answers every extension query with null, so the instance sees no host
    // extensions.
    clap_host_t host{CLAP_VERSION, nullptr,     "winhost", "",      "",
                     "1",          NoExtension, Nothing,   Nothing, Nothing};
    const clap_plugin_t* plugin = factory->create_plugin(factory, &host, "com.brightmoor.kestrel");
    // The maximum of 256 frames given to activate matches the largest block the loop below sends.
    Check(plugin && plugin->init(plugin) && plugin->activate(plugin, 44100, 1, 256) &&
              plugin->start_processing(plugin),
          "an instance, active and processing");
    if (!plugin) return 1;
    const int frames = 20000;
    const std::vector<float> input = Input(frames);
    std::vector<float> output;
    clap_input_events_t in{nullptr, NoEvents, NoEvent};
    clap_output_events_t out{nullptr, Refuse};
    for (int at = 0; at < frames; at += 256) {
        // 20000 frames make 78 full blocks and a last one of 32 frames, starting at frame 19968.
        const uint32_t n = frames - at < 256 ? frames - at : 256;
        // Both channels carry the same input, and input and output buffers share the same arrays,
        // so processing is in place and l holds the result afterwards.
        std::vector<float> l(input.begin() + at, input.begin() + at + n), r = l;
        float* channels[2] = {l.data(), r.data()};
        clap_audio_buffer_t ib{}, ob{};
        ib.data32 = ob.data32 = channels;
        ib.channel_count = ob.channel_count = 2;
        clap_process_t p{};
        p.steady_time = at;
        p.frames_count = n;
        p.audio_inputs = &ib;
        p.audio_outputs = &ob;
        p.audio_inputs_count = p.audio_outputs_count = 1;
        p.in_events = &in;
        p.out_events = &out;
        plugin->process(plugin, &p);
        // Only the left channel is collected; the right one is dropped with its block.
        output.insert(output.end(), l.begin(), l.end());
    }
    CheckAgainstLinux(output, argv[2], "CLAP");
    // The first instance is still active here, and it is torn down below in the reverse order of
    // setup.
    auto* gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
    Check(gui && gui->is_api_supported(plugin, "win32", false) &&
              !gui->is_api_supported(plugin, "x11", false),
          "the editor is offered for win32 windows");
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);

    // The editor in a host's window, on a monitor that turns to 168 dpi: the editor's own
    // timer rescales it and asks the host for the size.
    clap_host_t guiHost = host;
    // Only get_extension differs from the first host, so only the gui extension becomes visible.
    guiHost.get_extension = GuiExtension;
    const clap_plugin_t* edited =
        factory->create_plugin(factory, &guiHost, "com.brightmoor.kestrel");
    if (edited && edited->init(edited)) {
        auto* egui =
            static_cast<const clap_plugin_gui_t*>(edited->get_extension(edited, CLAP_EXT_GUI));
        HWND frame = HostFrame();
        clap_window_t window{};
        window.api = "win32";
        window.win32 = frame;
        // Each step runs only if the one before it succeeded: create, then set_parent, then show.
        const bool shown = egui && egui->create(edited, "win32", false) &&
                           egui->set_parent(edited, &window) && egui->show(edited);
        PumpMessages(5);
        // Takes the frame's first child, on the assumption that the editor's window is the frame's
        // only child.
        HWND editor = GetWindow(frame, GW_CHILD);
        Check(shown && editor, "the editor is a child of the host's window");
        if (editor && SetMonitorDpi(168)) {
            SendMessageA(editor, 0x02E3 /* WM_DPICHANGED_AFTERPARENT */, 0, 0);
            PumpMessages(10);
            RECT client{};
            GetClientRect(editor, &client);
            uint32_t w = 0, h = 0;
            egui->get_size(edited, &w, &h);
            // The client rectangle, the size reported by get_size and the last size sent to
            // request_resize must all agree.
            Check(client.right == 753 && client.bottom == 350 && w == 753 && h == 350 &&
                      AskedWidth == 753 && AskedHeight == 350,
                  "at 168 dpi the editor is 753 x 350, asked of the host");
            // Puts the monitor back to 96 dpi so that later runs start from the base scale.
            SetMonitorDpi(96);
        }
        if (egui) egui->destroy(edited);
        DestroyWindow(frame);
    } else {
        Check(false, "a second instance, with the host's gui extension");
    }
    // The second instance is destroyed even when its init failed, and deinit follows only after
    // every instance is gone.
    if (edited) edited->destroy(edited);
    entry->deinit();
    std::printf("windows CLAP host: %d checks passed, %d failed\n", Passes, Failures);
    return Failures == 0 ? 0 : 1;
}
