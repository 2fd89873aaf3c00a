// A CLAP host for tests, from the same facts as the plug-in: the entry, a host record
// with the extensions an editor needs (which it can withhold), event lists in and out
// (the out list can refuse), an instance set up as hosts set it up, and byte streams
// that move a few bytes a call.
#pragma once

#include "clap/ClapApi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace ClapTest {

// Loads the plug-in file and looks up clap_entry once per process, inside a static initializer, so
// every later call returns the same pointer. If the library fails to load or lacks the symbol, the
// result is null and init is never called. init receives the file's own path, and its result is
// not checked here.
inline const clap_plugin_entry_t* Entry() {
    static const clap_plugin_entry_t* entry = [] {
        void* library = dlopen(KESTREL_CLAP_FILE, RTLD_NOW | RTLD_LOCAL);
        auto* e = library ? static_cast<const clap_plugin_entry_t*>(dlsym(library, "clap_entry"))
                          : nullptr;
        if (e) e->init(KESTREL_CLAP_FILE);
        return e;
    }();
    return entry;
}

// A host with the extensions a plug-in with an editor needs; it records what it is asked.
struct SHost {
    // The callbacks are captureless lambdas, so they convert to the C function pointers CLAP
    // expects. Each one gets back to this object through host_data, which is set just below.
    SHost() {
        Record.clap_version = CLAP_VERSION;
        Record.host_data = this;
        Record.name = "test host";
        Record.version = "1";
        // Parameters, log, state and preset loading are always offered. Timer and descriptor
        // support are offered only while Loop is true, so clearing Loop before creating an
        // instance models a host with no event loop. Any other id gets null.
        Record.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
            auto* self = static_cast<SHost*>(h->host_data);
            if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &self->Params;
            if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) && self->Loop) return &self->Timers;
            if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) && self->Loop) return &self->Fds;
            if (!std::strcmp(id, CLAP_EXT_LOG)) return &self->Log;
            if (!std::strcmp(id, CLAP_EXT_STATE)) return &self->State;
            if (!std::strcmp(id, CLAP_EXT_PRESET_LOAD)) return &self->Presets;
            return nullptr;
        };
        // Requests to restart, process or call back are accepted and ignored.
        Record.request_restart = Record.request_process =
            Record.request_callback = [](const clap_host_t*) {};
        // A rescan is recorded as "rescan <flags>", so flags 1 gives "rescan 1". It shares Said
        // with the preset answers, so a test can check their relative order.
        Params.rescan = [](const clap_host_t* h, uint32_t flags) {
            Of(h)->Said.push_back("rescan " + std::to_string(flags));
        };
        Presets.loaded = [](const clap_host_t* h, uint32_t, const char*, const char* key) {
            Of(h)->Said.push_back(std::string("loaded ") + key);
        };
        Presets.on_error = [](const clap_host_t* h, uint32_t, const char*, const char*, int32_t,
                              const char* msg) {
            Of(h)->Said.push_back(std::string("error ") + msg);
        };
        Params.clear = [](const clap_host_t*, clap_id, uint32_t) {};
        // Counts flush requests, and nothing more.
        Params.request_flush = [](const clap_host_t* h) { Of(h)->Flushes++; };
        // Ids come from NextTimer, starting at 1, and are never reused. Each period is kept under
        // its id so the test's loop can fire every registered timer.
        Timers.register_timer = [](const clap_host_t* h, uint32_t ms, clap_id* id) {
            *id = Of(h)->NextTimer++;
            Of(h)->TimerPeriods[*id] = ms;
            return true;
        };
        // erase returns the number of entries removed, so only a registered id succeeds, and a
        // second unregister of the same id returns false.
        Timers.unregister_timer = [](const clap_host_t* h, clap_id id) {
            return Of(h)->TimerPeriods.erase(id) == 1;
        };
        // Registering a descriptor again overwrites its flags. It always succeeds.
        Fds.register_fd = [](const clap_host_t* h, int fd, uint32_t flags) {
            Of(h)->Watched[fd] = flags;
            return true;
        };
        // Each message is kept as "<severity> <message>", so tests can search it for a word.
        Log.log = [](const clap_host_t* h, int32_t severity, const char* msg) {
            Of(h)->Logged.push_back(std::to_string(severity) + " " + msg);
        };
        State.mark_dirty = [](const clap_host_t* h) { Of(h)->Dirty++; };
        // Accepts the change but leaves the flags in Watched as they were.
        Fds.modify_fd = [](const clap_host_t*, int, uint32_t) { return true; };
        Fds.unregister_fd = [](const clap_host_t* h, int fd) {
            return Of(h)->Watched.erase(fd) == 1;
        };
    }
    // Works only because the constructor points host_data at this object. A copy of SHost keeps a
    // record that still points at the original, so an SHost must stay put once an instance uses
    // it.
    static SHost* Of(const clap_host_t* h) { return static_cast<SHost*>(h->host_data); }
    // Value-initialised, so any callback not set above stays null. This is the record handed to
    // create_plugin.
    clap_host_t Record{};
    clap_host_params_t Params{};
    clap_host_timer_support_t Timers{};
    clap_host_posix_fd_support_t Fds{};
    clap_host_log_t Log{};
    clap_host_state_t State{};
    clap_host_preset_load_t Presets{};
    std::vector<std::string> Said; // rescans and preset answers, in order
    int Dirty = 0;                 // mark_dirty calls
    std::vector<std::string> Logged;
    bool Loop = true; // offers timers and descriptors
    int Flushes = 0;
    clap_id NextTimer = 1;
    std::map<clap_id, uint32_t> TimerPeriods;
    std::map<int, uint32_t> Watched;
};

// Events in and out, as a host keeps them.
struct SEvents {
    // Parameter value events in the order Value added them. The plug-in reads them by index
    // through InList.
    std::vector<clap_event_param_value_t> In;
    // Each accepted event is kept as its raw bytes, copied up to the header's size. This lets
    // events of different types and sizes share one list.
    std::vector<std::vector<unsigned char>> Out;
    int Refuse = 0; // pushes still to refuse
    // ctx points at this object, so an SEvents must not be copied or moved while the plug-in may
    // still use its lists.
    clap_input_events_t InList{
        this, [](const clap_input_events_t* l) { return static_cast<uint32_t>(Of(l)->In.size()); },
        [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
            return &Of(l)->In[i].header;
        }};
    clap_output_events_t OutList{this,
                                 [](const clap_output_events_t* l, const clap_event_header_t* e) {
                                     auto* self = static_cast<SEvents*>(l->ctx);
                                     // The comma expression decrements Refuse and returns false.
                                     // With Refuse = 2, the first two pushes are refused and the
                                     // third is stored.
                                     if (self->Refuse > 0)
                                         return self->Refuse--, false; // a full host queue
                                     auto* b = reinterpret_cast<const unsigned char*>(e);
                                     self->Out.emplace_back(b, b + e->size);
                                     return true;
                                 }};
    static SEvents* Of(const clap_input_events_t* l) { return static_cast<SEvents*>(l->ctx); }
    // Adds a parameter value event at sample `time` within the block. Note, port, channel and key
    // are -1, the CLAP wildcard, so the event applies to the whole parameter.
    void Value(uint32_t time, clap_id id, double value) {
        clap_event_param_value_t e{};
        e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        e.param_id = id;
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        e.value = value;
        In.push_back(e);
    }
    // "begin 11", "value 11", "end 11" for what went out.
    std::vector<std::string> Said() const {
        std::vector<std::string> said;
        for (const auto& b : Out) {
            const auto* h = reinterpret_cast<const clap_event_header_t*>(b.data());
            // param_id is read through the gesture struct for value events too. Both CLAP structs
            // place param_id right after the header.
            const clap_id id = reinterpret_cast<const clap_event_param_gesture_t*>(h)->param_id;
            // Any type that is neither a value nor a gesture begin is labelled "end".
            const char* kind = h->type == CLAP_EVENT_PARAM_VALUE           ? "value "
                               : h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin "
                                                                           : "end ";
            said.push_back(kind + std::to_string(id));
        }
        return said;
    }
};

// A preset indexer, as a host's crawler uses the discovery factory: it makes the
// provider, lets it declare its locations and sound packs, and reads every preset's
// metadata.
struct SPresetIndex {
    struct SPreset {
        std::string Name, Key, Pack;
        std::vector<std::string> Plugins; // "abi:id"
    };
    // Wires the indexer and the receiver to this object. File types are all accepted, and metadata
    // this index does not keep (flags, creators, timestamps, features, extra info) is ignored.
    SPresetIndex() {
        Indexer.clap_version = CLAP_VERSION;
        Indexer.name = "test indexer";
        Indexer.indexer_data = this;
        Indexer.declare_filetype = [](const clap_preset_discovery_indexer_t*,
                                      const clap_preset_discovery_filetype_t*) { return true; };
        Indexer.declare_location = [](const clap_preset_discovery_indexer_t* i,
                                      const clap_preset_discovery_location_t* l) {
            // Each declared location is copied here, and Crawl later asks the provider for its
            // metadata.
            Of(i)->Locations.push_back(*l);
            return true;
        };
        Indexer.declare_soundpack = [](const clap_preset_discovery_indexer_t* i,
                                       const clap_preset_discovery_soundpack_t* s) {
            // Keyed by pack id, so a later declaration of the same id replaces its name.
            Of(i)->Packs[s->id] = s->name;
            return true;
        };
        Indexer.get_extension = [](const clap_preset_discovery_indexer_t*, const char*) {
            return static_cast<const void*>(nullptr);
        };
        Receiver.receiver_data = this;
        Receiver.on_error = [](const clap_preset_discovery_metadata_receiver_t*, int32_t,
                               const char*) {};
        Receiver.begin_preset = [](const clap_preset_discovery_metadata_receiver_t* r,
                                   const char* name, const char* key) {
            // Starts a new entry. The plug-in id and sound pack calls that follow write to
            // Found.back(), so they depend on begin_preset coming first.
            Of(r)->Found.push_back({name, key, "", {}});
            return true;
        };
        Receiver.add_plugin_id = [](const clap_preset_discovery_metadata_receiver_t* r,
                                    const clap_universal_plugin_id_t* id) {
            Of(r)->Found.back().Plugins.push_back(std::string(id->abi) + ":" + id->id);
        };
        Receiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver_t* r,
                                       const char* id) { Of(r)->Found.back().Pack = id; };
        Receiver.set_flags = [](const clap_preset_discovery_metadata_receiver_t*, uint32_t) {};
        Receiver.add_creator = Receiver.set_description =
            [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        Receiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver_t*,
                                     clap_timestamp, clap_timestamp) {};
        Receiver.add_feature = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        Receiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver_t*, const char*,
                                     const char*) {};
    }
    // Every provider of the file, each asked about each location it declared.
    bool Crawl() {
        // Uses Entry(), so the library must have loaded. A provider declares its locations and
        // packs during init, which fills Locations before get_metadata is called. Locations is
        // never cleared, so each provider is asked about every location declared so far, including
        // earlier providers'.
        auto* factory = static_cast<const clap_preset_discovery_factory_t*>(
            Entry()->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
        if (!factory) return false;
        for (uint32_t k = 0; k < factory->count(factory); k++) {
            const clap_preset_discovery_provider_t* p =
                factory->create(factory, &Indexer, factory->get_descriptor(factory, k)->id);
            // A failed create or init ends the crawl at once with false.
            if (!p || !p->init(p)) return false;
            for (const clap_preset_discovery_location_t& l : Locations)
                if (!p->get_metadata(p, l.kind, l.location, &Receiver)) return false;
            p->destroy(p);
        }
        return true;
    }
    // if constexpr picks the data field at compile time. This matters because each of the two
    // types has only one of the two fields.
    template <typename T> static SPresetIndex* Of(const T* t) {
        if constexpr (std::is_same_v<T, clap_preset_discovery_indexer_t>)
            return static_cast<SPresetIndex*>(t->indexer_data);
        else
            return static_cast<SPresetIndex*>(t->receiver_data);
    }
    clap_preset_discovery_indexer_t Indexer{};
    clap_preset_discovery_metadata_receiver_t Receiver{};
    std::vector<clap_preset_discovery_location_t> Locations;
    std::map<std::string, std::string> Packs; // id, name
    std::vector<SPreset> Found;
};

// Creates and initialises the plug-in and looks up its params, state and GUI extensions, any of
// which may be null. It then activates with the given rate and block and starts processing, the
// order hosts follow. The constructor throws if creation or init fails, and in that case the
// destructor does not run.
struct SInstance {
    explicit SInstance(SHost& host, double rate = 44100, uint32_t block = 512) {
        auto* factory =
            static_cast<const clap_plugin_factory_t*>(Entry()->get_factory(CLAP_PLUGIN_FACTORY_ID));
        Plugin = factory->create_plugin(factory, &host.Record, "com.brightmoor.kestrel");
        if (!Plugin || !Plugin->init(Plugin)) throw std::runtime_error("no instance");
        Params = static_cast<const clap_plugin_params_t*>(
            Plugin->get_extension(Plugin, CLAP_EXT_PARAMS));
        State =
            static_cast<const clap_plugin_state_t*>(Plugin->get_extension(Plugin, CLAP_EXT_STATE));
        Gui = static_cast<const clap_plugin_gui_t*>(Plugin->get_extension(Plugin, CLAP_EXT_GUI));
        // Minimum 1 frame and maximum `block` frames, so calls to Process must not pass more than
        // `block` frames (512 by default).
        Plugin->activate(Plugin, rate, 1, block);
        Plugin->start_processing(Plugin);
    }
    // Reverses the constructor's steps in CLAP's required order: stop, deactivate, destroy.
    ~SInstance() {
        Plugin->stop_processing(Plugin);
        Plugin->deactivate(Plugin);
        Plugin->destroy(Plugin);
    }
    // In place on l and r, or into outputs where given.
    void Process(float* l, float* r, uint32_t n, SEvents* events = nullptr,
                 float** outputs = nullptr) {
        // Input and output share the same channel pointers unless outputs is given, so by default
        // processing happens in place.
        float* channels[2] = {l, r};
        clap_audio_buffer_t in{}, out{};
        in.data32 = channels;
        out.data32 = outputs ? outputs : channels;
        in.channel_count = out.channel_count = 2;
        // With no events given, an empty local SEvents is used, so the plug-in always receives
        // valid lists.
        SEvents none;
        SEvents& e = events ? *events : none;
        clap_process_t p{};
        // -1 tells the plug-in that no steady sample counter is available.
        p.steady_time = -1;
        p.frames_count = n;
        p.audio_inputs = &in;
        p.audio_outputs = &out;
        p.audio_inputs_count = p.audio_outputs_count = 1;
        p.in_events = &e.InList;
        p.out_events = &e.OutList;
        LastStatus = Plugin->process(Plugin, &p);
        // Fails the test without aborting it, and keeps the status for later checks.
        EXPECT_NE(LastStatus, CLAP_PROCESS_ERROR);
    }
    int32_t LastStatus = CLAP_PROCESS_CONTINUE; // what the last process call said
    const clap_plugin_t* Plugin = nullptr;
    const clap_plugin_params_t* Params = nullptr;
    const clap_plugin_state_t* State = nullptr;
    const clap_plugin_gui_t* Gui = nullptr;
};

// Streams that move at most Piece bytes a call, as validators do.
struct SBytes {
    // One buffer serves both directions. Out appends to Data, and In reads from At onward, so a
    // fresh SBytes reads from the start.
    std::vector<unsigned char> Data;
    size_t At = 0;
    size_t Piece = 17;
    clap_ostream_t Out{this, [](const clap_ostream_t* s, const void* b, uint64_t n) -> int64_t {
                           auto* self = static_cast<SBytes*>(s->ctx);
                           // Takes at most 23 bytes a call and reports how many it took. A
                           // 136-byte save therefore needs 6 calls (5 × 23 = 115, then 21), so the
                           // writer must loop on short writes.
                           const size_t k = std::min<size_t>(n, 23);
                           auto* p = static_cast<const unsigned char*>(b);
                           self->Data.insert(self->Data.end(), p, p + k);
                           return static_cast<int64_t>(k);
                       }};
    clap_istream_t In{
        this, [](const clap_istream_t* s, void* b, uint64_t n) -> int64_t {
            auto* self = static_cast<SBytes*>(s->ctx);
            // Takes the smallest of the request, Piece and the bytes left. With 136 bytes and
            // Piece 17, that is 8 reads of 17, then 0, which marks the end. At moves only by k, so
            // the subtraction cannot go below zero.
            const size_t k = std::min<size_t>({n, self->Piece, self->Data.size() - self->At});
            if (k > 0) std::memcpy(b, self->Data.data() + self->At, k);
            self->At += k;
            return static_cast<int64_t>(k);
        }};
};

} // namespace ClapTest
