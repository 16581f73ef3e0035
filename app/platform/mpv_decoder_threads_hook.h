#pragma once

// Sets libmpv's "vd-lavc-threads" for every file before its video decoder starts, from the
// demuxer's tracks (decoder_threads::forTracks). Owns a client handle of the core and a thread
// that answers the core's "on_preloaded" hook on it, so a busy UI thread never holds up a load.
// Owned by MpvCore; destroyed (the thread stopped and joined, the client freed) before the
// core's own handle.

#include <mpv/client.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class MpvDecoderThreadsHook {
public:
    // Registers the hook on a new client of the core; throws std::runtime_error when libmpv
    // refuses.
    explicit MpvDecoderThreadsHook(mpv_handle* core);
    ~MpvDecoderThreadsHook();
    MpvDecoderThreadsHook(const MpvDecoderThreadsHook&) = delete;
    MpvDecoderThreadsHook& operator=(const MpvDecoderThreadsHook&) = delete;

private:
    void run();
    void answer(std::uint64_t hookId);

    mpv_handle* m_client = nullptr;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
