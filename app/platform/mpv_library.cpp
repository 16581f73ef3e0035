/*
 * Defines the mpv_* functions the program calls as forwarders into a libmpv opened at run time, so
 * callers include the usual headers and link against these definitions. One macro list drives both
 * halves: its first expansion gives the names to look up with an index for each, its second gives
 * one forwarder per row. library() holds the single DeferredLibrary behind them and hands it the
 * soname, the names and the version check. startLoading() sets the load going ahead of the first
 * call, and a forwarder called meanwhile waits for it.
 */
#include "app/platform/mpv_library.h"

#include "app/platform/deferred_library.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <string>

// Ties the soname to the headers. The client API version keeps its major number above the low 16
// bits, so 2.1 is 0x20001 and shifts down to 2, the number that ends kSoname. Headers of another
// major version stop the build here, before a library could be opened under declarations that
// don't fit it. The 2 here and the one in kSoname have to change together.
static_assert(MPV_CLIENT_API_VERSION >> 16 == 2, "mpv_library::kSoname names another API version");

// Every mpv_* function any of our programs calls (the application, its tests and benchmarks): a
// call of another one fails to link, and goes here.
// clang-format off
#define VEXALUNE_MPV_FUNCTIONS(X)                                                                  \
    X(unsigned long, mpv_client_api_version, (void), ())                                           \
    X(int, mpv_command, (mpv_handle* ctx, const char** args), (ctx, args))                         \
    X(int, mpv_command_async,                                                                      \
      (mpv_handle* ctx, uint64_t reply_userdata, const char** args),                               \
      (ctx, reply_userdata, args))                                                                 \
    X(int, mpv_command_node_async,                                                                 \
      (mpv_handle* ctx, uint64_t reply_userdata, mpv_node* args),                                  \
      (ctx, reply_userdata, args))                                                                 \
    X(mpv_handle*, mpv_create, (void), ())                                                         \
    X(mpv_handle*, mpv_create_client, (mpv_handle* ctx, const char* name), (ctx, name))            \
    X(void, mpv_destroy, (mpv_handle* ctx), (ctx))                                                 \
    X(const char*, mpv_error_string, (int error), (error))                                         \
    X(void, mpv_free_node_contents, (mpv_node* node), (node))                                      \
    X(int, mpv_get_property,                                                                       \
      (mpv_handle* ctx, const char* name, mpv_format format, void* data),                          \
      (ctx, name, format, data))                                                                   \
    X(int, mpv_get_property_async,                                                                 \
      (mpv_handle* ctx, uint64_t reply_userdata, const char* name, mpv_format format),             \
      (ctx, reply_userdata, name, format))                                                         \
    X(int, mpv_hook_add,                                                                           \
      (mpv_handle* ctx, uint64_t reply_userdata, const char* name, int priority),                  \
      (ctx, reply_userdata, name, priority))                                                       \
    X(int, mpv_hook_continue, (mpv_handle* ctx, uint64_t id), (ctx, id))                           \
    X(int, mpv_initialize, (mpv_handle* ctx), (ctx))                                               \
    X(int, mpv_observe_property,                                                                   \
      (mpv_handle* mpv, uint64_t reply_userdata, const char* name, mpv_format format),             \
      (mpv, reply_userdata, name, format))                                                         \
    X(int, mpv_render_context_create,                                                              \
      (mpv_render_context** res, mpv_handle* mpv, mpv_render_param* params),                       \
      (res, mpv, params))                                                                          \
    X(void, mpv_render_context_free, (mpv_render_context* ctx), (ctx))                             \
    X(int, mpv_render_context_render,                                                              \
      (mpv_render_context* ctx, mpv_render_param* params),                                         \
      (ctx, params))                                                                               \
    X(void, mpv_render_context_set_update_callback,                                                \
      (mpv_render_context* ctx, mpv_render_update_fn callback, void* callback_ctx),                \
      (ctx, callback, callback_ctx))                                                               \
    X(uint64_t, mpv_render_context_update, (mpv_render_context* ctx), (ctx))                       \
    X(int, mpv_request_log_messages, (mpv_handle* ctx, const char* min_level), (ctx, min_level))   \
    X(int, mpv_set_option_string,                                                                  \
      (mpv_handle* ctx, const char* name, const char* data),                                       \
      (ctx, name, data))                                                                           \
    X(int, mpv_set_property_async,                                                                 \
      (mpv_handle* ctx, uint64_t reply_userdata, const char* name, mpv_format format,              \
       void* data),                                                                                \
      (ctx, reply_userdata, name, format, data))                                                   \
    X(int, mpv_set_property_string,                                                                \
      (mpv_handle* ctx, const char* name, const char* data),                                       \
      (ctx, name, data))                                                                           \
    X(void, mpv_set_wakeup_callback,                                                               \
      (mpv_handle* ctx, void (*cb)(void* d), void* d),                                             \
      (ctx, cb, d))                                                                                \
    X(void, mpv_terminate_destroy, (mpv_handle* ctx), (ctx))                                       \
    X(mpv_event*, mpv_wait_event, (mpv_handle* ctx, double timeout), (ctx, timeout))               \
    X(void, mpv_wakeup, (mpv_handle* ctx), (ctx))
// clang-format on

VEXALUNE_FUNCTION_TABLE(mpv_functions, VEXALUNE_MPV_FUNCTIONS)

namespace {

// The library must speak the client API the headers declare (the major version; minor versions
// only add).
std::string checkVersion(const std::vector<void*>& functions) {
    // Called through the looked-up pointer and not by its plain name: that name is the forwarder
    // defined at the end, which goes through library() and waits for the load. decltype takes the
    // signature from the header without calling anything, so the cast follows the declaration. The
    // index counts on the pointers standing in the order of kNames.
    const auto version = reinterpret_cast<decltype(&mpv_client_api_version)>(
        functions[mpv_functions::mpv_client_api_version_index])();
    // A library at 2.3 passes whatever minor version the headers have (0x20003 >> 16 is 2), while
    // one at 1.109 is turned down (0x1006d >> 16 is 1).
    if ((version >> 16) == (MPV_CLIENT_API_VERSION >> 16)) {
        return {};
    }
    // A clause to follow some mention of the library, hence the lower-case start and no full stop.
    // The low 16 bits are the minor version, so 0x1006d reads "its client API version is 1.109,
    // Vexalune needs 2.x".
    return "its client API version is " + std::to_string(version >> 16) + "." +
           std::to_string(version & 0xffff) + ", Vexalune needs " +
           std::to_string(MPV_CLIENT_API_VERSION >> 16) + ".x";
}

} // namespace

DeferredLibrary& mpv_library::library() {
    // A local static is built at the first call, and other threads arriving meanwhile wait for it,
    // so startLoading() and the forwarders share one object whichever comes first.
    static DeferredLibrary mpv(kSoname, mpv_functions::kNames, checkVersion);
    return mpv;
}

void mpv_library::startLoading() {
    library().startLoading();
}

// Pastes _index onto the function's name to pick its slot: the row of mpv_wakeup uses
// mpv_functions::mpv_wakeup_index. Name, index and parameters come from the same row, so
// reordering the list can't send a call to another function's pointer.
#define VEXALUNE_MPV_FORWARD(ret, name, params, args)                                              \
    VEXALUNE_FORWARD(mpv_library::library(), mpv_functions::name##_index, ret, name, params, args)
// Expanded outside any namespace, since these are the global functions the mpv headers declare. A
// row's parameter types have to equal the header's: a difference would make a separate C++
// overload, and calls made through the header would find no definition.
VEXALUNE_MPV_FUNCTIONS(VEXALUNE_MPV_FORWARD)
#undef VEXALUNE_MPV_FORWARD
