#pragma once

// One libmpv core: the mpv_handle and the settings every Vexalune core runs with. Shared by the
// MediaPlayer that drives it (UI thread) and the video item's renderer that draws it (render
// thread): the core is destroyed by whichever lets go last, so a render context is always freed
// before its core (libmpv requires that).

#include "app/platform/media_player_config.h"
#include "app/platform/mpv_decoder_threads_hook.h"

#include <mpv/client.h>

#include <QLoggingCategory>

#include <atomic>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

struct MpvHandleDeleter {
    void operator()(mpv_handle* handle) const { mpv_terminate_destroy(handle); }
};
using MpvHandle = std::unique_ptr<mpv_handle, MpvHandleDeleter>;

class MpvCore {
public:
    // Creates and initialises a core; any thread, except that the numeric locale must already be
    // "C" (see ensureCNumericLocale). Throws std::runtime_error when libmpv refuses.
    static std::shared_ptr<MpvCore> create(const MediaPlayerConfig& config);

    // libmpv refuses to start under a numeric locale other than "C", which QGuiApplication sets
    // from the user's environment. UI thread (setlocale is not thread-safe).
    static void ensureCNumericLocale();

    mpv_handle* handle() const { return m_handle.get(); }
    const MediaPlayerConfig& config() const { return m_config; }

    // The core was switched to libmpv's render API ahead of the UI thread's attach: by the
    // window's render thread the moment its render context came up (a first frame can hold the
    // attach back for hundreds of milliseconds), or by the player opening a file for an item on
    // its way into a window that holds the context. Taken by the player when it attaches the
    // output or learns that no item will.
    void markOutputSwitchedEarly() { m_switchedEarly.store(true); }
    bool takeOutputSwitchedEarly() { return m_switchedEarly.exchange(false); }
    bool outputSwitchedEarly() const { return m_switchedEarly.load(); }

    // Whether a window holds a render context of the core (libmpv allows one at a time): counted
    // by the windows' render threads as they make and free it, read on the UI thread.
    void renderContextMade() { m_renderContexts.fetch_add(1); }
    void renderContextFreed() { m_renderContexts.fetch_sub(1); }
    bool hasRenderContext() const { return m_renderContexts.load() > 0; }

private:
    MpvCore(MpvHandle handle, MediaPlayerConfig config,
            std::unique_ptr<MpvDecoderThreadsHook> decoderThreads)
        : m_handle(std::move(handle)), m_config(std::move(config)),
          m_decoderThreads(std::move(decoderThreads)) {}

    MpvHandle m_handle;
    MediaPlayerConfig m_config;
    // Declared after the handle: stopped before the core is (libmpv waits for its clients).
    std::unique_ptr<MpvDecoderThreadsHook> m_decoderThreads;
    std::atomic<bool> m_switchedEarly{false};
    std::atomic<int> m_renderContexts{0};
};
