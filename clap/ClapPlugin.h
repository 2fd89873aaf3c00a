// One CLAP instance of the reverb: the machine, its ports, parameters (the fourteen, then
// the host's bypass switch), state, latency and tail, and the editor. Threads as CLAP tags them:
//   main thread: init, destroy, activate, deactivate, the ports, parameter infos and
//     texts, state, the gui calls, timers and descriptors; the editor's gestures.
//   audio thread: start/stop processing, reset, process, and params flush while active;
//     they allocate nothing and wait for nothing.
// The editor's gestures reach the audio side through a queue of its own (one writer, the
// main thread; one reader, the audio thread; atomics, no lock) and go out to the host
// from process or a flush the plug-in asks for.
#pragma once

#include "clap/ClapApi.h"
#include "editor/ModelEditor.h"
#include "machine/FixedHost.h"
#include "plugin/BlockSplitter.h"
#include "plugin/Bypass.h"
#include "plugin/EditorSession.h"
#include "reverb/Kestrel.h"

#include <atomic>
#include <memory>
#include <vector>

extern const clap_plugin_descriptor_t KestrelClapDescriptor;
extern const clap_preset_discovery_factory_t KestrelClapPresetFactory;

class CClapPlugin final : private CKestrelEditorLink {
public:
    explicit CClapPlugin(const clap_host_t* host);
    const clap_plugin_t* Record() const { return &Plugin; }

private:
    static CClapPlugin* Of(const clap_plugin_t* plugin) {
        return static_cast<CClapPlugin*>(plugin->plugin_data);
    }
    // The record's functions, each guarded: no exception reaches the host.
    static bool CLAP_ABI Init(const clap_plugin_t* plugin);
    static void CLAP_ABI Destroy(const clap_plugin_t* plugin);
    static bool CLAP_ABI Activate(const clap_plugin_t* plugin, double rate, uint32_t minFrames,
                                  uint32_t maxFrames);
    static void CLAP_ABI Deactivate(const clap_plugin_t* plugin);
    static bool CLAP_ABI StartProcessing(const clap_plugin_t*) { return true; }
    static void CLAP_ABI StopProcessing(const clap_plugin_t*) {}
    // audio thread, active; never waits: the next block starts from silence
    static void CLAP_ABI Reset(const clap_plugin_t* plugin) {
        if (Of(plugin)->Machine) Of(plugin)->Machine->Clear();
    }
    static int32_t CLAP_ABI Process(const clap_plugin_t* plugin, const clap_process_t* process);
    static const void* CLAP_ABI GetExtension(const clap_plugin_t* plugin, const char* id);
    static void CLAP_ABI OnMainThread(const clap_plugin_t*) {}

    // Extensions (ClapExtensions.cpp).
    static const clap_plugin_audio_ports_t AudioPortsTable;
    static const clap_plugin_params_t ParamsTable;
    static const clap_plugin_state_t StateTable;
    static const clap_plugin_latency_t LatencyTable;
    static const clap_plugin_tail_t TailTable;
    static const clap_plugin_gui_t GuiTable;
    static const clap_plugin_timer_support_t TimerTable;
    static const clap_plugin_posix_fd_support_t FdTable;
    static const clap_plugin_preset_load_t PresetLoadTable;
    // Factory presets (ClapPresets.cpp).
    static bool CLAP_ABI LoadPreset(const clap_plugin_t* plugin, uint32_t kind,
                                    const char* location, const char* key);
    void TakePendingPreset(); // audio thread, at a block's start
    // main thread: a parameter's value, the waiting preset's while there is one
    double Value(int index) const;
    static void CLAP_ABI Flush(const clap_plugin_t* plugin, const clap_input_events_t* in,
                               const clap_output_events_t* out);

    // Audio thread: the parameter events of in, applied at their frames; then the
    // editor's queued gestures, out to the host.
    int32_t Run(const clap_process_t* process); // the status for the host
    void Gather(const clap_input_events_t* in, uint32_t frames);
    void SendEdits(const clap_output_events_t* out);

    // The editor's link: the machine's values; gestures queued for the audio side.
    double GetValue(int index) override { return Value(index); }
    void BeginEdit(int index) override;
    void PerformEdit(int index, double value) override;
    void EndEdit(int index) override;
    bool SendEdit(const clap_output_events_t* out, uint16_t type, int index, double value);

public:
    // The editor (ClapGui.cpp), main thread.
    bool GuiSupported(const char* api, bool floating) const;
    bool GuiCreate(const char* api, bool floating);
    void GuiDestroy();
    bool GuiSetScale(double scale);
    // main thread: the host is asked for the editor's size after the desktop rescaled it.
    void GuiAskResize();
    bool GuiSetParent(const clap_window_t* window);
    void GuiServe();

private:
    int GetSampleRate() override { return Host.Rate; } // the link's: the activation's

    clap_plugin_t Plugin;
    const clap_host_t* HostRecord;
    const clap_host_params_t* HostParams = nullptr;
    const clap_host_gui_t* HostGui = nullptr;
    const clap_host_timer_support_t* HostTimers = nullptr;
    const clap_host_posix_fd_support_t* HostFds = nullptr;
    const clap_host_log_t* HostLog = nullptr;
    const clap_host_state_t* HostState = nullptr;
    const clap_host_preset_load_t* HostPresetLoad = nullptr;
    CFixedHost Host{48000, 1024}; // the machine's: the activation's rate and largest block
    std::unique_ptr<CKestrel> Machine;
    CPointList Points;   // reserved at init: process never grows it
    CBypass Bypass;      // parameter KestrelBypassIndex, the host's switch
    bool Active = false; // main thread: between activate and deactivate
    // A factory preset the main thread chose while active, for the audio thread; -1: none.
    std::atomic<int> PendingPreset{-1};

    // The editor's gestures on their way to the host, per parameter: how many begins and
    // ends the main thread has made (it alone writes these), the latest value not yet
    // sent, and how many of each the audio thread has sent (it alone writes those). No
    // queue can fill: a burst merges its values, and every begin and end still goes out,
    // in order, whenever the host takes events.
    struct SGestures {
        std::atomic<uint32_t> Begins{0}, Ends{0};
        std::atomic<double> Latest{0};
        std::atomic<bool> Moved{false};
        uint32_t SentBegins = 0, SentEnds = 0;
    };
    SGestures Edits[KestrelPropertyCount];
    void Told(); // asks the host for a flush

    CEditorSession Session;
    bool GuiMade = false;
    clap_id Timer = CLAP_INVALID_ID;
    int Fd = -1;
};
