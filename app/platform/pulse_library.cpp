// libpulse opened with dlopen on first use rather than linked (see DeferredLibrary): the pa_*
// functions the system volume calls, each waiting for the load. libmpv depends on libpulse, so
// once libmpv is in this costs little more than the lookups.
#include "app/platform/deferred_library.h"

#include <pulse/pulseaudio.h>

// clang-format off
#define VEXALUNE_PULSE_FUNCTIONS(X)                                                                \
    X(int, pa_context_connect,                                                                     \
      (pa_context* c, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),      \
      (c, server, flags, api))                                                                     \
    X(void, pa_context_disconnect, (pa_context* c), (c))                                           \
    X(int, pa_context_errno, (const pa_context* c), (c))                                           \
    X(pa_operation*, pa_context_get_server_info,                                                   \
      (pa_context* c, pa_server_info_cb_t cb, void* userdata),                                     \
      (c, cb, userdata))                                                                           \
    X(pa_operation*, pa_context_get_sink_info_by_name,                                             \
      (pa_context* c, const char* name, pa_sink_info_cb_t cb, void* userdata),                     \
      (c, name, cb, userdata))                                                                     \
    X(pa_context_state_t, pa_context_get_state, (const pa_context* c), (c))                        \
    X(pa_context*, pa_context_new_with_proplist,                                                   \
      (pa_mainloop_api* mainloop, const char* name, const pa_proplist* proplist),                  \
      (mainloop, name, proplist))                                                                  \
    X(pa_operation*, pa_context_set_sink_volume_by_name,                                           \
      (pa_context* c, const char* name, const pa_cvolume* volume, pa_context_success_cb_t cb,      \
       void* userdata),                                                                            \
      (c, name, volume, cb, userdata))                                                             \
    X(void, pa_context_set_state_callback,                                                         \
      (pa_context* c, pa_context_notify_cb_t cb, void* userdata),                                  \
      (c, cb, userdata))                                                                           \
    X(void, pa_context_set_subscribe_callback,                                                     \
      (pa_context* c, pa_context_subscribe_cb_t cb, void* userdata),                               \
      (c, cb, userdata))                                                                           \
    X(pa_operation*, pa_context_subscribe,                                                         \
      (pa_context* c, pa_subscription_mask_t m, pa_context_success_cb_t cb, void* userdata),       \
      (c, m, cb, userdata))                                                                        \
    X(void, pa_context_unref, (pa_context* c), (c))                                                \
    X(pa_volume_t, pa_cvolume_avg, (const pa_cvolume* a), (a))                                     \
    X(pa_cvolume*, pa_cvolume_set,                                                                 \
      (pa_cvolume* a, unsigned channels, pa_volume_t v),                                           \
      (a, channels, v))                                                                            \
    X(void, pa_operation_unref, (pa_operation* o), (o))                                            \
    X(void, pa_proplist_free, (pa_proplist* p), (p))                                               \
    X(pa_proplist*, pa_proplist_new, (void), ())                                                   \
    X(int, pa_proplist_sets,                                                                       \
      (pa_proplist* p, const char* key, const char* value),                                        \
      (p, key, value))                                                                             \
    X(const char*, pa_strerror, (int error), (error))                                              \
    X(void, pa_threaded_mainloop_free, (pa_threaded_mainloop* m), (m))                             \
    X(pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop* m), (m))              \
    X(void, pa_threaded_mainloop_lock, (pa_threaded_mainloop* m), (m))                             \
    X(pa_threaded_mainloop*, pa_threaded_mainloop_new, (void), ())                                 \
    X(int, pa_threaded_mainloop_start, (pa_threaded_mainloop* m), (m))                             \
    X(void, pa_threaded_mainloop_stop, (pa_threaded_mainloop* m), (m))                             \
    X(void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop* m), (m))
// clang-format on

VEXALUNE_FUNCTION_TABLE(pulse_functions, VEXALUNE_PULSE_FUNCTIONS)

namespace {

// Gives every forwarder below the same library object, so the pa_* functions share one load
// instead of each keeping their own. The object is a local static rather than a global: it is
// constructed when the first forwarder asks for it, so even a pa_* call made during another file's
// static initialisation finds it ready. The unnamed namespace keeps the accessor private to this
// file, and the rest of the program reaches the library through the pa_* names alone.
DeferredLibrary& pulse() {
    // C++ runs this initialisation once even when several threads arrive together, which matters
    // because a threaded mainloop runs its callbacks on a thread of its own. The name carries the
    // ".0" of the runtime library; the bare "libpulse.so" link usually comes with development
    // packages and may be absent on a user's machine. kNames comes from the function list above,
    // so the names handed over here and the indices used by the forwarders have one source.
    static DeferredLibrary library("libpulse.so.0", pulse_functions::kNames);
    return library;
}

} // namespace

// Turns one row of the list into one forwarder. The row for pa_context_errno, for example, becomes
// VEXALUNE_FORWARD(pulse(), pulse_functions::pa_context_errno_index, int, pa_context_errno, (const
// pa_context* c), (c)). The ## joins the function's name to "_index", so the name in a row must be
// the exact pa_* name. Parameters and arguments sit in their own parentheses because a macro would
// otherwise split them at their commas; the four of pa_context_connect travel as one macro
// argument this way.
#define VEXALUNE_PULSE_FORWARD(ret, name, params, args)                                            \
    VEXALUNE_FORWARD(pulse(), pulse_functions::name##_index, ret, name, params, args)
// Second use of the list: the first built the table of names and indices, this one writes the
// functions. To forward another pa_* function, add one row to the list, and both uses pick it up.
// Its return type and parameters should be copied from the libpulse header, and its arguments must
// repeat the parameter names in the same order.
VEXALUNE_PULSE_FUNCTIONS(VEXALUNE_PULSE_FORWARD)
#undef VEXALUNE_PULSE_FORWARD
