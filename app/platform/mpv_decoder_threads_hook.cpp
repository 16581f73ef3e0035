/*
 * Picks a decoder thread count while libmpv holds a file's load at a hook. The constructor adds
 * the client and the hook, then starts a thread in run(), which sleeps until an event comes and
 * passes each hook to answer(). The destructor ends that loop before it frees the client.
 */
#include "app/platform/mpv_decoder_threads_hook.h"

#include "app/platform/decoder_threads.h"
#include "app/platform/mpv_core.h"
#include "app/platform/mpv_names.h"
#include "app/platform/mpv_values.h"

#include <QByteArray>
#include <QThread>

#include <stdexcept>
#include <string>

MpvDecoderThreadsHook::MpvDecoderThreadsHook(mpv_handle* core)
    : m_client(mpv_create_client(core, mpv_names::client::decoderThreads)) {
    if (m_client == nullptr) {
        throw std::runtime_error("libmpv could not add the decoder threads client");
    }
    const int error = mpv_hook_add(m_client, 0, mpv_names::hook::onPreloaded, 0);
    if (error < 0) {
        // The destructor does not run when the constructor throws, so the client is freed here.
        mpv_destroy(m_client);
        throw std::runtime_error(std::string("libmpv refused the load hook: ") +
                                 mpv_error_string(error));
    }
    // Started last: run() uses the client at once, and a throw above leaves no thread to join.
    m_thread = std::thread([this] { run(); });
}

MpvDecoderThreadsHook::~MpvDecoderThreadsHook() {
    m_stopping = true;
    // The wait has no timeout, so the flag is set first and the wakeup then makes the loop look at
    // it.
    mpv_wakeup(m_client);
    m_thread.join();
    // A hook still pending goes on without this client.
    mpv_destroy(m_client);
}

void MpvDecoderThreadsHook::run() {
    while (!m_stopping) {
        const mpv_event* event = mpv_wait_event(m_client, -1);
        if (event->event_id == MPV_EVENT_SHUTDOWN) {
            return;
        }
        if (event->event_id == MPV_EVENT_HOOK) {
            answer(static_cast<const mpv_event_hook*>(event->data)->id);
        }
    }
}

void MpvDecoderThreadsHook::answer(std::uint64_t hookId) {
    // The core waits for this answer and serves the client meanwhile, so these calls are short.
    mpv_node tracks{};
    // Stays 0 when the track list cannot be read.
    int threads = 0;
    if (mpv_get_property(m_client, mpv_names::property::trackList, MPV_FORMAT_NODE, &tracks) >= 0) {
        threads =
            decoder_threads::forTracks(mpv_values::toVariant(tracks), QThread::idealThreadCount());
        mpv_free_node_contents(&tracks);
    }
    // Always set, so a file without a known size gets libmpv's automatic count back (0).
    const QByteArray text = QByteArray::number(threads);
    const int error =
        mpv_set_property_string(m_client, mpv_names::option::vdLavcThreads, text.constData());
    if (error < 0) {
        qCWarning(lcPlayer) << "libmpv refused the decoder's thread count:"
                            << mpv_error_string(error);
    } else {
        qCDebug(lcPlayer) << "video decoder threads:" << threads;
    }
    // Reached after a failed read or set too, since the load stays held until the hook is
    // continued.
    mpv_hook_continue(m_client, hookId);
}
