// The CLAP 1.2 interface, declared from its published facts: the entry, the factory, the
// plug-in and host records, processing and events, and the extensions this plug-in
// offers or uses. Plain C records, natural alignment, every function CLAP_ABI.
#pragma once

#include <cstdint>

#if defined(_WIN32)
// Every function pointer in these records uses this calling convention: __cdecl on Windows, the
// platform default elsewhere.
#define CLAP_ABI __cdecl
#else
#define CLAP_ABI
#endif

extern "C" {

// Identifies parameters, ports and timers. CLAP_INVALID_ID, the largest value, stands for none.
typedef uint32_t clap_id;
constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;
// Fixed lengths of the name and module character arrays in the info records, counting the
// terminating null.
constexpr uint32_t CLAP_NAME_SIZE = 256, CLAP_PATH_SIZE = 1024;

// A major, minor and revision triple stamped into the entry, descriptors and host record so that
// each side can check the other.
struct clap_version_t {
    uint32_t major, minor, revision;
};
constexpr clap_version_t CLAP_VERSION = {1, 2, 10};

// The one record a host looks up in the library: init once with the plug-in's path, then
// get_factory by id, and deinit after the last use of any factory.
struct clap_plugin_entry_t {
    clap_version_t clap_version;
    bool(CLAP_ABI* init)(const char* plugin_path);
    void(CLAP_ABI* deinit)(void);
    // Returns null for an id the library does not offer.
    const void*(CLAP_ABI* get_factory)(const char* factory_id);
};

// Describes one plug-in. Its strings are null-terminated, and id is the key that create_plugin
// takes.
struct clap_plugin_descriptor_t {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // An array of feature strings ended by a null pointer.
    const char* const* features;
};

// Declared ahead so that the plug-in and factory records can point to them before their full
// definitions.
struct clap_host_t;
struct clap_process_t;

// The instance's function table; plugin_data carries the implementation's own pointer. The host
// calls init, activate, start_processing and process, then the reverse steps, and destroy last.
struct clap_plugin_t {
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool(CLAP_ABI* init)(const clap_plugin_t* plugin);
    void(CLAP_ABI* destroy)(const clap_plugin_t* plugin);
    // Fixes the sample rate and the range of frame counts that later process calls may pass.
    bool(CLAP_ABI* activate)(const clap_plugin_t* plugin, double sample_rate,
                             uint32_t min_frames_count, uint32_t max_frames_count);
    void(CLAP_ABI* deactivate)(const clap_plugin_t* plugin);
    // Process calls come only between start_processing and stop_processing, on the audio thread.
    bool(CLAP_ABI* start_processing)(const clap_plugin_t* plugin);
    void(CLAP_ABI* stop_processing)(const clap_plugin_t* plugin);
    // Clears buffers and internal state without deactivating.
    void(CLAP_ABI* reset)(const clap_plugin_t* plugin);
    int32_t(CLAP_ABI* process)(const clap_plugin_t* plugin, const clap_process_t* process);
    // Returns the record for an extension id such as CLAP_EXT_PARAMS, or null when the plug-in
    // lacks that extension.
    const void*(CLAP_ABI* get_extension)(const clap_plugin_t* plugin, const char* id);
    // Runs on the main thread after the plug-in has asked for it through the host's
    // request_callback.
    void(CLAP_ABI* on_main_thread)(const clap_plugin_t* plugin);
};

// Lists plug-ins by index and creates one, by descriptor id, for a given host.
struct clap_plugin_factory_t {
    uint32_t(CLAP_ABI* get_plugin_count)(const clap_plugin_factory_t* factory);
    const clap_plugin_descriptor_t*(CLAP_ABI* get_plugin_descriptor)(
        const clap_plugin_factory_t* factory, uint32_t index);
    const clap_plugin_t*(CLAP_ABI* create_plugin)(const clap_plugin_factory_t* factory,
                                                  const clap_host_t* host, const char* plugin_id);
};
// The id that get_factory takes to return the record above.
#define CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"

// The host's side, handed to create_plugin. host_data is the host's own pointer, and the request
// functions ask for a restart, a process call or a main-thread callback.
struct clap_host_t {
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns the host's record for an extension id, or null when the host does not offer it.
    const void*(CLAP_ABI* get_extension)(const clap_host_t* host, const char* extension_id);
    void(CLAP_ABI* request_restart)(const clap_host_t* host);
    void(CLAP_ABI* request_process)(const clap_host_t* host);
    void(CLAP_ABI* request_callback)(const clap_host_t* host);
};

// Events.
struct clap_event_header_t {
    uint32_t size;
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};
// Events in this space use the type numbers declared next.
constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
// Parameter value, parameter modulation (an offset on top of the value, leaving the value itself
// unchanged), and the begin and end of a gesture.
enum : uint16_t {
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
};
// A live event comes from user input as it happens; a don't-record event should not be written
// into automation.
enum : uint32_t { CLAP_EVENT_IS_LIVE = 1, CLAP_EVENT_DONT_RECORD = 2 };

// Sets a parameter. A note_id, port_index, channel or key of -1 applies it to all of them, and
// cookie echoes the one from the parameter's info.
struct clap_event_param_value_t {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index, channel, key;
    double value;
};

// Marks the start or end of a user's gesture on param_id; the header's type tells which.
struct clap_event_param_gesture_t {
    clap_event_header_t header;
    clap_id param_id;
};

// A read-only list the host fills for one block, sorted by time and indexed from 0 to size - 1.
struct clap_input_events_t {
    void* ctx;
    uint32_t(CLAP_ABI* size)(const clap_input_events_t* list);
    const clap_event_header_t*(CLAP_ABI* get)(const clap_input_events_t* list, uint32_t index);
};

struct clap_output_events_t {
    void* ctx;
    // Returns false when the host cannot take the event.
    bool(CLAP_ABI* try_push)(const clap_output_events_t* list, const clap_event_header_t* event);
};

// One port's channels, given as 32-bit or 64-bit sample arrays. Bit i of constant_mask marks
// channel i as holding one value for the whole block.
struct clap_audio_buffer_t {
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
};

struct clap_event_transport_t;

// One block's call. steady_time counts frames and is -1 when the host has none, and transport may
// be null. Inputs are read-only; the plug-in writes the outputs.
struct clap_process_t {
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport_t* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
};
// Returned by process: continue; continue while the input is not quiet; continue through the tail;
// or sleep until events or sound arrive. ERROR reports a failure.
enum : int32_t {
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

// audio-ports
#define CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
// The port_type of a two-channel port.
#define CLAP_PORT_STEREO "stereo"
enum : uint32_t { CLAP_AUDIO_PORT_IS_MAIN = 1, CLAP_AUDIO_PORT_SUPPORTS_64BITS = 2 };
// in_place_pair names the port in the other direction that may share this port's buffers, or is
// CLAP_INVALID_ID.
struct clap_audio_port_info_t {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
};
// Counts and describes input or output ports, as is_input selects.
struct clap_plugin_audio_ports_t {
    uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin, bool is_input);
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, uint32_t index, bool is_input,
                        clap_audio_port_info_t* info);
};

// params
#define CLAP_EXT_PARAMS "clap.params"
// Flag bits of a parameter's info: stepped values are whole numbers, bypass marks the plug-in's
// bypass switch, and automatable lets the host automate the parameter.
enum : uint32_t {
    CLAP_PARAM_IS_STEPPED = 0x1,
    CLAP_PARAM_IS_BYPASS = 0x10,
    CLAP_PARAM_IS_AUTOMATABLE = 0x20
};
// module is a slash-separated path by which hosts may group parameters; values lie between
// min_value and max_value.
struct clap_param_info_t {
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};
// The plug-in's parameter extension. flush applies incoming events and emits outgoing ones while
// no process call is running.
struct clap_plugin_params_t {
    uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* get_info)(const clap_plugin_t* plugin, uint32_t param_index,
                             clap_param_info_t* param_info);
    bool(CLAP_ABI* get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // Writes at most out_buffer_capacity bytes, the terminating null included.
    bool(CLAP_ABI* value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value,
                                  char* out_buffer, uint32_t out_buffer_capacity);
    bool(CLAP_ABI* text_to_value)(const clap_plugin_t* plugin, clap_id param_id,
                                  const char* param_value_text, double* out_value);
    void(CLAP_ABI* flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                          const clap_output_events_t* out);
};
// Asks the host to rescan parameter data (flags such as CLAP_PARAM_RESCAN_VALUES), to drop its
// references to one parameter, or to call flush soon.
struct clap_host_params_t {
    void(CLAP_ABI* rescan)(const clap_host_t* host, uint32_t flags);
    void(CLAP_ABI* clear)(const clap_host_t* host, clap_id param_id, uint32_t flags);
    void(CLAP_ABI* request_flush)(const clap_host_t* host);
};

// state
#define CLAP_EXT_STATE "clap.state"
// read returns the number of bytes read, 0 at the end and a negative count on error. It may return
// fewer bytes than asked, so loaders loop.
struct clap_istream_t {
    void* ctx;
    int64_t(CLAP_ABI* read)(const clap_istream_t* stream, void* buffer, uint64_t size);
};
// write likewise returns the number of bytes written, or a negative count on error.
struct clap_ostream_t {
    void* ctx;
    int64_t(CLAP_ABI* write)(const clap_ostream_t* stream, const void* buffer, uint64_t size);
};
// Saves to and loads from the host's streams; false reports a failure.
struct clap_plugin_state_t {
    bool(CLAP_ABI* save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool(CLAP_ABI* load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
};
// Tells the host that the plug-in's saved state has changed.
struct clap_host_state_t {
    void(CLAP_ABI* mark_dirty)(const clap_host_t* host);
};

// latency, tail
#define CLAP_EXT_LATENCY "clap.latency"
#define CLAP_EXT_TAIL "clap.tail"
// Both report a frame count: the latency the plug-in adds, and the tail it keeps sounding after
// its input stops.
struct clap_plugin_latency_t {
    uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
};
struct clap_plugin_tail_t {
    uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
};

// gui
#define CLAP_EXT_GUI "clap.gui"
#define CLAP_WINDOW_API_X11 "x11"
#define CLAP_WINDOW_API_WIN32 "win32"
// A host window. api names the windowing system and selects which union member holds the handle;
// x11 holds an X11 window id.
struct clap_window_t {
    const char* api;
    union {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};
// Tells the host how the editor may be resized; the ratio applies only when preserve_aspect_ratio
// is set.
struct clap_gui_resize_hints_t {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};
// The editor's life: create for an api, embedded or floating, attach it with set_parent or
// set_transient, show and hide it, and destroy it to release it.
struct clap_plugin_gui_t {
    bool(CLAP_ABI* is_api_supported)(const clap_plugin_t* plugin, const char* api,
                                     bool is_floating);
    bool(CLAP_ABI* get_preferred_api)(const clap_plugin_t* plugin, const char** api,
                                      bool* is_floating);
    bool(CLAP_ABI* create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    void(CLAP_ABI* destroy)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* set_scale)(const clap_plugin_t* plugin, double scale);
    bool(CLAP_ABI* get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool(CLAP_ABI* can_resize)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // Replaces a proposed size, in place, with the nearest size the editor accepts.
    bool(CLAP_ABI* adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool(CLAP_ABI* set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool(CLAP_ABI* set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
    bool(CLAP_ABI* set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
    void(CLAP_ABI* suggest_title)(const clap_plugin_t* plugin, const char* title);
    bool(CLAP_ABI* show)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* hide)(const clap_plugin_t* plugin);
};
// The plug-in asks the host to resize, show or hide its window, and reports a floating window
// closed; was_destroyed says whether the editor is gone.
struct clap_host_gui_t {
    void(CLAP_ABI* resize_hints_changed)(const clap_host_t* host);
    bool(CLAP_ABI* request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
    bool(CLAP_ABI* request_show)(const clap_host_t* host);
    bool(CLAP_ABI* request_hide)(const clap_host_t* host);
    void(CLAP_ABI* closed)(const clap_host_t* host, bool was_destroyed);
};

// timer-support, posix-fd-support
#define CLAP_EXT_TIMER_SUPPORT "clap.timer-support"
#define CLAP_EXT_POSIX_FD_SUPPORT "clap.posix-fd-support"
// Bits for what a descriptor is watched for, or what it has become: readable, writable, or in
// error.
enum : uint32_t { CLAP_POSIX_FD_READ = 1, CLAP_POSIX_FD_WRITE = 2, CLAP_POSIX_FD_ERROR = 4 };
// The host calls on_timer on the main thread with the id that register_timer returned, about every
// period_ms.
struct clap_plugin_timer_support_t {
    void(CLAP_ABI* on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
};
struct clap_host_timer_support_t {
    bool(CLAP_ABI* register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool(CLAP_ABI* unregister_timer)(const clap_host_t* host, clap_id timer_id);
};
// The host calls on_fd when a registered descriptor is ready, passing the flags that hold.
struct clap_plugin_posix_fd_support_t {
    void(CLAP_ABI* on_fd)(const clap_plugin_t* plugin, int fd, uint32_t flags);
};
struct clap_host_posix_fd_support_t {
    bool(CLAP_ABI* register_fd)(const clap_host_t* host, int fd, uint32_t flags);
    bool(CLAP_ABI* modify_fd)(const clap_host_t* host, int fd, uint32_t flags);
    bool(CLAP_ABI* unregister_fd)(const clap_host_t* host, int fd);
};

// log
#define CLAP_EXT_LOG "clap.log"
// Severities for the host's log; the last two report that one side has broken the protocol.
enum : int32_t {
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
struct clap_host_log_t {
    void(CLAP_ABI* log)(const clap_host_t* host, int32_t severity, const char* msg);
};

// Rescan flag: parameter values have changed, so the host rereads them.
enum : uint32_t { CLAP_PARAM_RESCAN_VALUES = 1 };

// preset discovery (a factory) and preset load (an extension)
#define CLAP_PRESET_DISCOVERY_FACTORY_ID "clap.preset-discovery-factory/2"
// The compat ids name the same factory and extension under their draft ids, which some hosts
// request.
#define CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT "clap.preset-discovery-factory/draft-2"
#define CLAP_EXT_PRESET_LOAD "clap.preset-load/2"
#define CLAP_EXT_PRESET_LOAD_COMPAT "clap.preset-load.draft/2"
// Where a preset lives: in a file, whose path is the location, or inside the plug-in, where the
// location is null and the load key picks the preset.
enum : uint32_t {
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};
// Flags on locations, sound packs and presets: content shipped with the plug-in, or content made
// by the user.
enum : uint32_t {
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 2,
};
// Seconds since the Unix epoch; 0 means unknown.
typedef uint64_t clap_timestamp;
// Names a plug-in across formats: abi says which format, for example "clap", and id gives the
// plug-in's id in that format.
struct clap_universal_plugin_id_t {
    const char* abi;
    const char* id;
};
struct clap_preset_discovery_provider_descriptor_t {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
};
struct clap_preset_discovery_location_t {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;
};
struct clap_preset_discovery_filetype_t {
    const char* name;
    const char* description;
    const char* file_extension;
};
// id ties presets to this pack through the receiver's set_soundpack_id.
struct clap_preset_discovery_soundpack_t {
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp release_timestamp;
};
// The provider reports into this receiver during get_metadata. begin_preset opens a preset, and
// the setters after it describe that preset; a false return from begin_preset stops the walk.
struct clap_preset_discovery_metadata_receiver_t {
    void* receiver_data;
    // Reports an error while reading the location, with the operating system's error code.
    void(CLAP_ABI* on_error)(const clap_preset_discovery_metadata_receiver_t* receiver,
                             int32_t os_error, const char* error_message);
    bool(CLAP_ABI* begin_preset)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                 const char* name, const char* load_key);
    void(CLAP_ABI* add_plugin_id)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                  const clap_universal_plugin_id_t* plugin_id);
    void(CLAP_ABI* set_soundpack_id)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                     const char* soundpack_id);
    void(CLAP_ABI* set_flags)(const clap_preset_discovery_metadata_receiver_t* receiver,
                              uint32_t flags);
    void(CLAP_ABI* add_creator)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                const char* creator);
    void(CLAP_ABI* set_description)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                    const char* description);
    void(CLAP_ABI* set_timestamps)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                   clap_timestamp creation_time, clap_timestamp modification_time);
    void(CLAP_ABI* add_feature)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                const char* feature);
    void(CLAP_ABI* add_extra_info)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                   const char* key, const char* value);
};
// The host's indexer: during its init the provider declares its file types, locations and sound
// packs here.
struct clap_preset_discovery_indexer_t {
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool(CLAP_ABI* declare_filetype)(const clap_preset_discovery_indexer_t* indexer,
                                     const clap_preset_discovery_filetype_t* filetype);
    bool(CLAP_ABI* declare_location)(const clap_preset_discovery_indexer_t* indexer,
                                     const clap_preset_discovery_location_t* location);
    bool(CLAP_ABI* declare_soundpack)(const clap_preset_discovery_indexer_t* indexer,
                                      const clap_preset_discovery_soundpack_t* soundpack);
    const void*(CLAP_ABI* get_extension)(const clap_preset_discovery_indexer_t* indexer,
                                         const char* extension_id);
};
// One provider instance. init declares to the indexer, and get_metadata reads one location into
// the receiver.
struct clap_preset_discovery_provider_t {
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    bool(CLAP_ABI* init)(const clap_preset_discovery_provider_t* provider);
    void(CLAP_ABI* destroy)(const clap_preset_discovery_provider_t* provider);
    bool(CLAP_ABI* get_metadata)(const clap_preset_discovery_provider_t* provider,
                                 uint32_t location_kind, const char* location,
                                 const clap_preset_discovery_metadata_receiver_t* receiver);
    const void*(CLAP_ABI* get_extension)(const clap_preset_discovery_provider_t* provider,
                                         const char* extension_id);
};
// Lists providers and creates one, by id, for an indexer.
struct clap_preset_discovery_factory_t {
    uint32_t(CLAP_ABI* count)(const clap_preset_discovery_factory_t* factory);
    const clap_preset_discovery_provider_descriptor_t*(CLAP_ABI* get_descriptor)(
        const clap_preset_discovery_factory_t* factory, uint32_t index);
    const clap_preset_discovery_provider_t*(CLAP_ABI* create)(
        const clap_preset_discovery_factory_t* factory,
        const clap_preset_discovery_indexer_t* indexer, const char* provider_id);
};
// Loads a preset by the location kind, location and load key that discovery reported.
struct clap_plugin_preset_load_t {
    bool(CLAP_ABI* from_location)(const clap_plugin_t* plugin, uint32_t location_kind,
                                  const char* location, const char* load_key);
};
// The plug-in tells the host that a load failed, with an operating system error and a message, or
// that it succeeded.
struct clap_host_preset_load_t {
    void(CLAP_ABI* on_error)(const clap_host_t* host, uint32_t location_kind, const char* location,
                             const char* load_key, int32_t os_error, const char* msg);
    void(CLAP_ABI* loaded)(const clap_host_t* host, uint32_t location_kind, const char* location,
                           const char* load_key);
};

} // extern "C"

// On a 64-bit target the header is 4 + 4 + 2 + 2 + 4 = 16 bytes, and the parameter info is 4 + 4 +
// an 8-byte cookie + 256 + 1024 + three doubles = 1320.
static_assert(sizeof(clap_version_t) == 12 && sizeof(clap_event_header_t) == 16 &&
                  sizeof(clap_param_info_t) == 1320 && sizeof(clap_gui_resize_hints_t) == 12,
              "records of one size on every target");
// The sizes follow pointer width. clap_plugin_t holds 12 pointers: 48 bytes at 4 bytes each, 96 at
// 8. On 64 bits clap_event_param_value_t is 16 + 4, 4 of padding, an 8-byte cookie, 4 + 3 × 2, 6
// of padding and a double, 56 in all.
static_assert(sizeof(void*) == 4
                  ? sizeof(clap_plugin_entry_t) == 24 && sizeof(clap_plugin_t) == 48 &&
                        sizeof(clap_host_t) == 48 && sizeof(clap_process_t) == 40 &&
                        sizeof(clap_audio_buffer_t) == 24 &&
                        sizeof(clap_event_param_value_t) == 48 &&
                        sizeof(clap_audio_port_info_t) == 276 &&
                        sizeof(clap_preset_discovery_factory_t) == 12 &&
                        sizeof(clap_preset_discovery_provider_descriptor_t) == 24 &&
                        sizeof(clap_preset_discovery_provider_t) == 24 &&
                        sizeof(clap_preset_discovery_indexer_t) == 48 &&
                        sizeof(clap_preset_discovery_metadata_receiver_t) == 44 &&
                        sizeof(clap_preset_discovery_location_t) == 16 &&
                        sizeof(clap_preset_discovery_soundpack_t) == 40 &&
                        sizeof(clap_universal_plugin_id_t) == 8
                  : sizeof(clap_plugin_entry_t) == 40 && sizeof(clap_plugin_t) == 96 &&
                        sizeof(clap_host_t) == 88 && sizeof(clap_process_t) == 64 &&
                        sizeof(clap_audio_buffer_t) == 32 &&
                        sizeof(clap_event_param_value_t) == 56 &&
                        sizeof(clap_audio_port_info_t) == 288 &&
                        sizeof(clap_preset_discovery_factory_t) == 24 &&
                        sizeof(clap_preset_discovery_provider_descriptor_t) == 40 &&
                        sizeof(clap_preset_discovery_provider_t) == 48 &&
                        sizeof(clap_preset_discovery_indexer_t) == 88 &&
                        sizeof(clap_preset_discovery_metadata_receiver_t) == 88 &&
                        sizeof(clap_preset_discovery_location_t) == 32 &&
                        sizeof(clap_preset_discovery_soundpack_t) == 64 &&
                        sizeof(clap_universal_plugin_id_t) == 16,
              "the records' sizes are the interface's");
