// An ALSA sequencer with no clients and no events, preloaded into Qtractor only: these
// machines have no ALSA in the kernel, and Qtractor loads no session without a
// sequencer. Every call succeeds and finds nothing. Built for the tests; never shipped.
#include <cerrno>
#include <cstddef>

namespace {
// The opaque handle every snd_seq_open hands out: 64 zeroed bytes of static storage that no call
// here reads or writes, so all opens share the same pointer and each call ignores the handle it is
// given.
char Handle[64];
// The record snd_seq_query_subscribe_get_addr returns for every subscriber: two zero bytes,
// static, never written.
unsigned char Address[2];
} // namespace

extern "C" {

// Opening, naming, ports and queues: all succeed.
int snd_seq_open(void** handle, const char*, int, int) {
    // A null out-pointer is tolerated; open always succeeds, however often it is called, and close
    // frees nothing.
    if (handle) *handle = Handle;
    return 0;
}
int snd_seq_close(void*) {
    return 0;
}
int snd_seq_client_id(void*) {
    // A fixed client id, the same for every handle; snd_seq_set_client_name changes nothing that
    // any getter reads back.
    return 128;
}
int snd_seq_set_client_name(void*, const char*) {
    return 0;
}
int snd_seq_create_simple_port(void*, const char*, unsigned, unsigned) {
    return 0;
}
int snd_seq_delete_simple_port(void*, int) {
    return 0;
}
int snd_seq_alloc_queue(void*) {
    // Every allocation gets queue 0, and freeing, controlling or querying any queue id succeeds
    // without effect.
    return 0;
}
int snd_seq_free_queue(void*, int) {
    return 0;
}
int snd_seq_control_queue(void*, int, int, int, void*) {
    return 0;
}
int snd_seq_get_queue_status(void*, int, void*) {
    return 0;
}
int snd_seq_get_queue_tempo(void*, int, void*) {
    return 0;
}
int snd_seq_set_queue_tempo(void*, int, void*) {
    return 0;
}
int snd_seq_set_queue_timer(void*, int, void*) {
    return 0;
}
int snd_seq_set_port_info(void*, int, void*) {
    return 0;
}
int snd_seq_get_port_info(void*, int, void*) {
    return 0;
}
int snd_seq_subscribe_port(void*, void*) {
    return 0;
}
int snd_seq_unsubscribe_port(void*, void*) {
    return 0;
}

// Nothing to poll, read, or find.
int snd_seq_poll_descriptors_count(void*, short) {
    // No descriptors: a caller that sizes its poll set from this count adds nothing from the
    // sequencer.
    return 0;
}
int snd_seq_poll_descriptors(void*, void*, unsigned, short) {
    return 0;
}
int snd_seq_event_input(void*, void** event) {
    // The event pointer is cleared before the error, so a caller that reads it anyway sees null;
    // -EAGAIN is the non-blocking "nothing yet" answer, so an input loop stops at once.
    if (event) *event = nullptr;
    return -EAGAIN;
}
int snd_seq_event_input_pending(void*, int) {
    return 0;
}
int snd_seq_event_output(void*, void*) {
    return 0;
}
int snd_seq_event_output_direct(void*, void*) {
    return 0;
}
int snd_seq_drain_output(void*) {
    return 0;
}
int snd_seq_drop_input(void*) {
    return 0;
}
int snd_seq_drop_output(void*) {
    return 0;
}
int snd_seq_free_event(void*) {
    return 0;
}
int snd_seq_remove_events(void*, void*) {
    return 0;
}
int snd_seq_get_any_client_info(void*, int, void*) {
    // Every lookup and every step of a client, port or subscriber query gives -ENOENT, so an
    // iteration ends at its first call and the sequencer looks empty.
    return -ENOENT;
}
int snd_seq_get_any_port_info(void*, int, int, void*) {
    return -ENOENT;
}
int snd_seq_query_next_client(void*, void*) {
    return -ENOENT;
}
int snd_seq_query_next_port(void*, void*) {
    return -ENOENT;
}
int snd_seq_query_port_subscribers(void*, void*) {
    return -ENOENT;
}

// The info records: room enough, and empty answers.
size_t snd_seq_client_info_sizeof() {
    // Callers that allocate a record by its reported size get 256 bytes; no accessor below reads
    // or writes those bytes, so the contents never matter.
    return 256;
}
size_t snd_seq_port_info_sizeof() {
    return 256;
}
size_t snd_seq_port_subscribe_sizeof() {
    return 256;
}
size_t snd_seq_query_subscribe_sizeof() {
    return 256;
}
size_t snd_seq_queue_status_sizeof() {
    return 256;
}
size_t snd_seq_queue_tempo_sizeof() {
    return 256;
}
size_t snd_seq_queue_timer_sizeof() {
    return 256;
}
size_t snd_seq_remove_events_sizeof() {
    return 256;
}
int snd_seq_client_info_get_client(const void*) {
    return 0;
}
// An empty name from static storage, never null, for any client or port.
const char* snd_seq_client_info_get_name(void*) {
    return "";
}
void snd_seq_client_info_set_client(void*, int) {}
unsigned snd_seq_port_info_get_capability(const void*) {
    return 0;
}
const char* snd_seq_port_info_get_name(const void*) {
    return "";
}
int snd_seq_port_info_get_port(const void*) {
    return 0;
}
void snd_seq_port_info_set_client(void*, int) {}
void snd_seq_port_info_set_port(void*, int) {}
void snd_seq_port_info_set_timestamp_queue(void*, int) {}
void snd_seq_port_info_set_timestamp_real(void*, int) {}
void snd_seq_port_info_set_timestamping(void*, int) {}
void snd_seq_port_subscribe_set_dest(void*, const void*) {}
void snd_seq_port_subscribe_set_sender(void*, const void*) {}
const void* snd_seq_query_subscribe_get_addr(const void*) {
    return Address;
}
int snd_seq_query_subscribe_get_index(const void*) {
    return 0;
}
void snd_seq_query_subscribe_set_index(void*, int) {}
void snd_seq_query_subscribe_set_root(void*, const void*) {}
void snd_seq_query_subscribe_set_type(void*, int) {}
// The queue's tick time stays 0 for the whole session, as the queue never runs.
unsigned snd_seq_queue_status_get_tick_time(const void*) {
    return 0;
}
unsigned snd_seq_queue_tempo_get_skew(const void*) {
    // Skew equals its base, so the ratio of the two is 1 and a tempo derived from them is
    // unscaled.
    return 0x10000;
}
unsigned snd_seq_queue_tempo_get_skew_base(const void*) {
    return 0x10000;
}
void snd_seq_queue_tempo_set_ppq(void*, int) {}
void snd_seq_queue_tempo_set_skew(void*, unsigned) {}
void snd_seq_queue_tempo_set_tempo(void*, unsigned) {}
void snd_seq_queue_timer_set_id(void*, const void*) {}
void snd_seq_queue_timer_set_type(void*, int) {}
// Like the other setters, these discard their arguments: nothing stored here is ever read back.
void snd_seq_remove_events_set_channel(void*, int) {}
void snd_seq_remove_events_set_condition(void*, unsigned) {}
void snd_seq_remove_events_set_queue(void*, int) {}
void snd_seq_remove_events_set_tag(void*, int) {}
void snd_seq_remove_events_set_time(void*, const void*) {}

} // extern "C"
