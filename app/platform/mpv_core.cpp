#include "app/platform/mpv_core.h"

#include "app/platform/mpv_names.h"

#include <QByteArray>
#include <QtGlobal>

#include <clocale>
#include <cstring>
#include <stdexcept>
#include <string>

Q_LOGGING_CATEGORY(lcPlayer, "vexalune.player")

MediaPlayerConfig MediaPlayerConfig::withEnvironment() const {
    MediaPlayerConfig config = *this;
    if (qEnvironmentVariableIsSet(mpv_names::aoEnvironment)) {
        config.ao = qEnvironmentVariable(mpv_names::aoEnvironment);
    }
    if (qEnvironmentVariableIsSet(mpv_names::voEnvironment)) {
        config.vo = qEnvironmentVariable(mpv_names::voEnvironment);
    }
    return config;
}

void MpvCore::ensureCNumericLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    if (current == nullptr || std::strcmp(current, "C") != 0) {
        std::setlocale(LC_NUMERIC, "C");
    }
}

namespace {
void setOption(mpv_handle* handle, const char* name, const QByteArray& value) {
    const int error = mpv_set_option_string(handle, name, value.constData());
    if (error < 0) {
        throw std::runtime_error(std::string("libmpv refused the option ") + name + ": " +
                                 mpv_error_string(error));
    }
}
} // namespace

std::shared_ptr<MpvCore> MpvCore::create(const MediaPlayerConfig& requested) {
    const MediaPlayerConfig config = requested.withEnvironment();
    MpvHandle handle(mpv_create());
    if (!handle) {
        throw std::runtime_error("libmpv could not create a player (numeric locale not \"C\"?)");
    }
    namespace o = mpv_names::option;
    namespace v = mpv_names::value;
    mpv_handle* h = handle.get();
    // Playback semantics the players rely on: the last item stays at its end, the core stays up
    // without a file.
    setOption(h, o::keepOpen, v::yes);
    setOption(h, o::idle, v::yes);
    // Nothing outside lists hand us may run code or read configuration: no external downloader,
    // no scripts, no config files.
    setOption(h, o::ytdl, v::no);
    setOption(h, o::loadScripts, v::no);
    setOption(h, o::config, v::no);
    // The built-in scripts ignore load-scripts; each would start a thread per core.
    setOption(h, o::loadStatsOverlay, v::no);
    setOption(h, o::loadOsdConsole, v::no);
    setOption(h, o::loadAutoProfiles, v::no);
    // libmpv's own UI and key handling stay off; the application draws its own.
    setOption(h, o::inputDefaultBindings, v::no);
    setOption(h, o::osc, v::no);
    setOption(h, o::inputVoKeyboard, v::no);
    setOption(h, o::terminal, v::no);
    setOption(h, o::osdLevel, "0");
    // libmpv's own output fails every item with video while no render context exists (and ends
    // items that have nothing else to play), so a core meant for the video item starts on the
    // null output; the player switches to "libmpv" once an item's render context is up.
    setOption(h, o::vo,
              config.vo == QLatin1String(v::libmpv) ? QByteArray(v::null) : config.vo.toUtf8());
    if (!config.ao.isEmpty()) {
        setOption(h, o::ao, config.ao.toUtf8());
    }
    // Without a sound server an audio output cannot open; the item then plays silently instead
    // of failing (an audio-only file would otherwise end at once).
    setOption(h, o::audioFallbackToNull, v::yes);
    const int error = mpv_initialize(h);
    if (error < 0) {
        throw std::runtime_error(std::string("libmpv could not start: ") + mpv_error_string(error));
    }
    mpv_request_log_messages(h, mpv_names::errorLogLevel);
    auto decoderThreads = std::make_unique<MpvDecoderThreadsHook>(h);
    return std::shared_ptr<MpvCore>(
        new MpvCore(std::move(handle), config, std::move(decoderThreads)));
}
