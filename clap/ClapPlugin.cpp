#include "clap/ClapPlugin.h"

#include <algorithm>
#include <cstring>

CClapPlugin::CClapPlugin(const clap_host_t* host) : Plugin{}, HostRecord(host) {
    Session.Rescaled = [this] { GuiAskResize(); }; // Windows: a monitor of another DPI
    Plugin.desc = &KestrelClapDescriptor;
    Plugin.plugin_data = this;
    Plugin.init = Init;
    Plugin.destroy = Destroy;
    Plugin.activate = Activate;
    Plugin.deactivate = Deactivate;
    Plugin.start_processing = StartProcessing;
    Plugin.stop_processing = StopProcessing;
    Plugin.reset = Reset;
    Plugin.process = Process;
    Plugin.get_extension = GetExtension;
    Plugin.on_main_thread = OnMainThread;
}

bool CLAP_ABI CClapPlugin::Init(const clap_plugin_t* plugin) {
    try {
        CClapPlugin* self = Of(plugin);
        const clap_host_t* host = self->HostRecord;
        auto extension = [host](const char* id) {
            return host && host->get_extension ? host->get_extension(host, id) : nullptr;
        };
        self->HostParams = static_cast<const clap_host_params_t*>(extension(CLAP_EXT_PARAMS));
        self->HostGui = static_cast<const clap_host_gui_t*>(extension(CLAP_EXT_GUI));
        self->HostTimers =
            static_cast<const clap_host_timer_support_t*>(extension(CLAP_EXT_TIMER_SUPPORT));
        self->HostFds =
            static_cast<const clap_host_posix_fd_support_t*>(extension(CLAP_EXT_POSIX_FD_SUPPORT));
        self->HostLog = static_cast<const clap_host_log_t*>(extension(CLAP_EXT_LOG));
        self->HostState = static_cast<const clap_host_state_t*>(extension(CLAP_EXT_STATE));
        self->HostPresetLoad =
            static_cast<const clap_host_preset_load_t*>(extension(CLAP_EXT_PRESET_LOAD));
        if (!self->HostPresetLoad)
            self->HostPresetLoad =
                static_cast<const clap_host_preset_load_t*>(extension(CLAP_EXT_PRESET_LOAD_COMPAT));
        self->Machine = std::make_unique<CKestrel>(&self->Host, nullptr);
        self->Machine->ResizeAudioPorts(self->Host.Block);
        self->Points.Reserve(4096);
        return true;
    } catch (...) {
        return false;
    }
}

void CLAP_ABI CClapPlugin::Destroy(const clap_plugin_t* plugin) {
    CClapPlugin* self = Of(plugin);
    try {
        self->GuiDestroy();
    } catch (...) {
    }
    delete self;
}

bool CLAP_ABI CClapPlugin::Activate(const clap_plugin_t* plugin, double rate, uint32_t,
                                    uint32_t maxFrames) {
    try {
        CClapPlugin* self = Of(plugin);
        if (!self->Machine) return false;
        self->Host.Rate = KestrelHostRate(rate);
        self->Host.Block = static_cast<int>(std::clamp<uint32_t>(maxFrames, 1, 1u << 20));
        // New processors at the rate: activation starts from silence with no Clear.
        self->Machine->SetSampleRate(self->Host.Rate);
        self->Machine->SetBlockSamples(self->Host.Block);
        self->Machine->ResizeAudioPorts(self->Host.Block);
        self->Bypass.Start(self->Host.Rate);
        self->Active = true;
        return true;
    } catch (...) {
        return false;
    }
}

// main thread: a preset still waiting for a block is taken now, with the audio stopped.
void CLAP_ABI CClapPlugin::Deactivate(const clap_plugin_t* plugin) {
    CClapPlugin* self = Of(plugin);
    self->Active = false;
    if (self->Machine) self->TakePendingPreset();
}

int32_t CLAP_ABI CClapPlugin::Process(const clap_plugin_t* plugin, const clap_process_t* process) {
    try {
        CClapPlugin* self = Of(plugin);
        if (!process || !self->Machine) return CLAP_PROCESS_ERROR;
        return self->Run(process);
    } catch (...) {
        return CLAP_PROCESS_ERROR;
    }
}

void CClapPlugin::Gather(const clap_input_events_t* in, uint32_t frames) {
    Points.Clear();
    const uint32_t count = in && in->size ? in->size(in) : 0;
    for (uint32_t k = 0; k < count; k++) {
        const clap_event_header_t* e = in->get(in, k);
        if (!e || e->space_id != CLAP_CORE_EVENT_SPACE_ID || e->type != CLAP_EVENT_PARAM_VALUE ||
            e->size < sizeof(clap_event_param_value_t))
            continue;
        const auto* v = reinterpret_cast<const clap_event_param_value_t*>(e);
        if (v->param_id > static_cast<clap_id>(KestrelBypassIndex)) continue;
        const int offset = frames > 0 ? static_cast<int>(std::min(e->time, frames - 1)) : 0;
        Points.Add(offset, static_cast<int>(v->param_id), v->value);
    }
    // Hosts send them in time order; a host that does not still gets them in order.
    Points.Finish();
}

int32_t CClapPlugin::Run(const clap_process_t* process) {
    const uint32_t frames = process->frames_count;
    TakePendingPreset();
    Gather(process->in_events, frames);
    auto apply = [this](int index, double value) {
        KestrelApplyPoint(*Machine, Bypass, index, value);
    };
    const bool audio = frames > 0 && process->audio_inputs_count > 0 &&
                       process->audio_outputs_count > 0 && process->audio_inputs &&
                       process->audio_outputs;
    int32_t status = CLAP_PROCESS_CONTINUE;
    if (!audio) {
        KestrelSplitBlock(Points.Data(), Points.Size(), 0, apply, [](int, int) {});
    } else {
        const clap_audio_buffer_t& in = process->audio_inputs[0];
        clap_audio_buffer_t& out = process->audio_outputs[0];
        const bool doubles = out.data64 != nullptr && in.data64 != nullptr;
        const int ins = static_cast<int>(in.channel_count);
        const int outs = static_cast<int>(out.channel_count);
        // A channel the host marks constant at zero is silence, and is not read.
        // Channels the host marks constant at zero, and those found silent, are not read
        // again. Looked at before the block: an input paired in place holds the output
        // after it.
        const int n = static_cast<int>(frames);
        uint64_t silent = 0;
        for (int c = 0; c < 2 && c < ins; c++) {
            const bool constant = (in.constant_mask >> c) & 1;
            const bool quiet =
                doubles ? !in.data64[c] ||
                              (constant ? in.data64[c][0] == 0 : KestrelSilent(in.data64[c], 0, n))
                        : !in.data32 || !in.data32[c] ||
                              (constant ? in.data32[c][0] == 0 : KestrelSilent(in.data32[c], 0, n));
            if (quiet) silent |= uint64_t(1) << c;
        }
        const bool quiet = (silent | (ins < 2 ? 2 : 0) | (ins < 1 ? 1 : 0)) == 3;
        const SKestrelHeard<double> in64(in.data64, ins, silent);
        const SKestrelHeard<float> in32(in.data32, ins, silent);
        const CKestrelSleepWatch sleep(*Machine);
        KestrelSplitBlock(
            Points.Data(), Points.Size(), static_cast<int>(frames), apply, [&](int start, int n) {
                if (doubles)
                    Bypass.Run(*Machine, in64.Channels, 2, out.data64, outs, start, n);
                else
                    Bypass.Run(*Machine, in32.Channels, 2, out.data32, outs, start, n);
            });
        const bool asleep = sleep.SleptThrough(*Machine, Bypass);
        out.constant_mask = asleep ? (outs >= 64 ? ~uint64_t(0) : (uint64_t(1) << outs) - 1) : 0;
        // Asleep: nothing to do until sound or an event comes. Awake over a silent input:
        // the tail rings for as long as the tail extension says.
        if (asleep)
            status = CLAP_PROCESS_SLEEP;
        else if (quiet)
            status = CLAP_PROCESS_TAIL;
    }
    SendEdits(process->out_events);
    return status;
}

bool CClapPlugin::SendEdit(const clap_output_events_t* out, uint16_t type, int index,
                           double value) {
    if (!out || !out->try_push) return false;
    if (type == CLAP_EVENT_PARAM_VALUE) {
        clap_event_param_value_t e{};
        e.header = {sizeof e, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE,
                    CLAP_EVENT_IS_LIVE};
        e.param_id = static_cast<clap_id>(index);
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        e.value = value;
        return out->try_push(out, &e.header);
    }
    clap_event_param_gesture_t e{};
    e.header = {sizeof e, 0, CLAP_CORE_EVENT_SPACE_ID, type, CLAP_EVENT_IS_LIVE};
    e.param_id = static_cast<clap_id>(index);
    return out->try_push(out, &e.header);
}

// A host's queue that refuses an event keeps the rest for the next call, in order.
void CClapPlugin::SendEdits(const clap_output_events_t* out) {
    for (int i = 0; i < KestrelPropertyCount; i++) {
        SGestures& g = Edits[i];
        // The latest value, if one is waiting; false when the host's queue refused it. A
        // plain load first: most blocks move nothing, and an exchange costs a locked
        // operation each.
        auto value = [&] {
            if (!g.Moved.load(std::memory_order_relaxed) ||
                !g.Moved.exchange(false, std::memory_order_acquire))
                return true;
            if (SendEdit(out, CLAP_EVENT_PARAM_VALUE, i, g.Latest.load(std::memory_order_relaxed)))
                return true;
            g.Moved.store(true, std::memory_order_relaxed);
            return false;
        };
        // Ends first: every value and begin made before an end is then seen too.
        const uint32_t ends = g.Ends.load(std::memory_order_acquire);
        const uint32_t begins = g.Begins.load(std::memory_order_acquire);
        for (;;) {
            const bool open = g.SentBegins != g.SentEnds;
            if (!open && g.SentBegins == begins) break;
            if (!open) { // a gesture begins
                if (!SendEdit(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, i, 0)) return;
                g.SentBegins++;
            }
            if (!value()) return;
            if (g.SentEnds == ends) break; // still held
            if (!SendEdit(out, CLAP_EVENT_PARAM_GESTURE_END, i, 0)) return;
            g.SentEnds++;
        }
        if (!value()) return; // a value moved outside a gesture still reaches the host
    }
}

void CClapPlugin::Told() {
    if (HostParams && HostParams->request_flush) HostParams->request_flush(HostRecord);
}

void CClapPlugin::BeginEdit(int index) {
    if (index < 0 || index >= KestrelPropertyCount) return;
    Edits[index].Begins.fetch_add(1, std::memory_order_release);
    Told();
}

void CClapPlugin::PerformEdit(int index, double value) {
    if (index < 0 || index >= KestrelPropertyCount) return;
    Machine->SetProperty(index, value); // lock-free: the next block takes it
    Edits[index].Latest.store(value, std::memory_order_relaxed);
    Edits[index].Moved.store(true, std::memory_order_release);
    Told();
}

void CClapPlugin::EndEdit(int index) {
    if (index < 0 || index >= KestrelPropertyCount) return;
    Edits[index].Ends.fetch_add(1, std::memory_order_release);
    Told();
    // Some hosts take a parameter the editor moved without counting the session as
    // changed, and their Save stays off: a finished gesture says so too.
    if (HostState && HostState->mark_dirty) HostState->mark_dirty(HostRecord);
}

const void* CLAP_ABI CClapPlugin::GetExtension(const clap_plugin_t* plugin, const char* id) {
    if (!id) return nullptr;
    (void)plugin;
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS)) return &AudioPortsTable;
    if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &ParamsTable;
    if (!std::strcmp(id, CLAP_EXT_STATE)) return &StateTable;
    if (!std::strcmp(id, CLAP_EXT_LATENCY)) return &LatencyTable;
    if (!std::strcmp(id, CLAP_EXT_TAIL)) return &TailTable;
    if (!std::strcmp(id, CLAP_EXT_GUI)) return &GuiTable;
    if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT)) return &TimerTable;
    if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT)) return &FdTable;
    if (!std::strcmp(id, CLAP_EXT_PRESET_LOAD) || !std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT))
        return &PresetLoadTable;
    return nullptr;
}
