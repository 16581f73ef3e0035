/*
 * Follows and sets the volume of the PulseAudio default sink. The first watch() opens the
 * connection, and removing the last listener closes it. On the loop's thread the callbacks form a
 * chain: a ready context subscribes and asks for the server info, that names the default sink, and
 * the sink's info gives the volume. The value is then queued to the object's own thread, where
 * report() stores it and calls the listeners. setVolume() goes the other way under the loop's
 * lock, using the sink name and channels from the last answer.
 */
#include "app/platform/system_volume.h"

#include <pulse/pulseaudio.h>

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

namespace {
Q_LOGGING_CATEGORY(lcSystemVolume, "vexalune.platform.volume")
} // namespace

// Everything of libpulse. Its fields are touched on the loop's thread (callbacks) or under the
// loop's lock (the UI thread's requests).
struct SystemVolume::Pulse {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // The object the volumes are posted to (UI thread); the posts are dropped once it is gone.
    QPointer<SystemVolume> owner;
    std::string sink;
    pa_channel_map channels{};
    bool haveSink = false;
    // Atomic because connected() reads it without taking the loop's lock.
    std::atomic<bool> ready{false};

    void queryServer() {
        if (pa_operation* op = pa_context_get_server_info(context, &Pulse::onServerInfo, this)) {
            // Gives up only our reference; the request goes on and its callback still runs.
            pa_operation_unref(op);
        }
    }

    static void onState(pa_context* context, void* data) {
        auto* self = static_cast<Pulse*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            self->ready = true;
            // Set before subscribing, so that the first event already finds its receiver.
            pa_context_set_subscribe_callback(context, &Pulse::onEvent, self);
            if (pa_operation* op = pa_context_subscribe(
                    context,
                    static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                        PA_SUBSCRIPTION_MASK_SERVER),
                    nullptr, nullptr)) {
                pa_operation_unref(op);
            }
            // The subscription reports changes only, so the present volume has to be asked for
            // once.
            self->queryServer();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // No server, or it went away: no more values, setting is ignored.
            self->ready = false;
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
        // A sink changed or the default sink moved: ask again which one is the default.
        static_cast<Pulse*>(data)->queryServer();
    }

    static void onServerInfo(pa_context* context, const pa_server_info* info, void* data) {
        auto* self = static_cast<Pulse*>(data);
        // On an error or without a default sink the chain stops here, and the last reported value
        // stands.
        if (info == nullptr || info->default_sink_name == nullptr) {
            return;
        }
        if (pa_operation* op = pa_context_get_sink_info_by_name(context, info->default_sink_name,
                                                                &Pulse::onSinkInfo, self)) {
            pa_operation_unref(op);
        }
    }

    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* self = static_cast<Pulse*>(data);
        // libpulse calls this once with the sink and once more to mark the end, or with a negative
        // eol on an error; only the call with data counts.
        if (eol != 0 || info == nullptr) {
            return;
        }
        // The info is valid only during this callback, so the parts setVolume() needs are copied.
        self->sink = info->name;
        self->channels = info->channel_map;
        self->haveSink = true;
        // The channels are averaged: 65536 on the left and 32768 on the right give 49152 / 65536 =
        // 0.75. A sink raised above 100 % is reported as 1.
        const double value = std::clamp(
            static_cast<double>(pa_cvolume_avg(&info->volume)) / PA_VOLUME_NORM, 0.0, 1.0);
        // Queued because a listener may end the watch, and stop() joins this very thread: called
        // directly, it would wait for itself.
        QMetaObject::invokeMethod(
            self->owner.data(),
            [owner = self->owner, value] {
                if (owner) {
                    owner->report(value);
                }
            },
            Qt::QueuedConnection);
    }
};

SystemVolume::SystemVolume(std::optional<QByteArray> server, QObject* parent)
    : QObject(parent), m_server(std::move(server)) {}

SystemVolume::~SystemVolume() {
    stop();
}

SystemVolume& SystemVolume::instance() {
    static SystemVolume volume;
    return volume;
}

std::function<void()> SystemVolume::watch(std::function<void(double)> listener) {
    // Ids are not reused, so an old unwatch function cannot remove a newer listener.
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    // After a failed start m_pulse is still empty, so the next watch() tries to connect again. If
    // the connection exists but has no value yet, the listener gets its first one through
    // report().
    if (!m_pulse) {
        start();
    } else if (m_volume) {
        // Like the first answer of a new connection: the current value at once (queued).
        QMetaObject::invokeMethod(
            this,
            [this, id, value = *m_volume] {
                if (const auto it = m_listeners.find(id); it != m_listeners.end()) {
                    it->second(value);
                }
            },
            Qt::QueuedConnection);
    }
    // The caller ends its watch with this function. It may outlive the object, which the QPointer
    // detects, and a second call finds nothing to erase.
    return [self = QPointer<SystemVolume>(this), id] {
        if (!self) {
            return;
        }
        self->m_listeners.erase(id);
        if (self->m_listeners.empty()) {
            self->stop();
        }
    };
}

void SystemVolume::start() {
    // Handed to m_pulse only once everything is running. Pulse does not free its libpulse objects
    // itself, so each failing path below releases what was made up to then.
    auto pulse = std::make_unique<Pulse>();
    pulse->owner = this;
    pulse->loop = pa_threaded_mainloop_new();
    if (pulse->loop == nullptr) {
        return;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Vexalune");
    pulse->context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(pulse->loop),
                                                  "Vexalune", properties);
    pa_proplist_free(properties);
    if (pulse->context == nullptr) {
        pa_threaded_mainloop_free(pulse->loop);
        return;
    }
    // The callbacks keep this raw address; moving the unique_ptr into m_pulse later does not
    // change it.
    pa_context_set_state_callback(pulse->context, &Pulse::onState, pulse.get());
    // Never start a server of our own: without one there is simply no system volume.
    if (pa_context_connect(pulse->context, m_server ? m_server->constData() : nullptr,
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(pulse->loop) < 0) {
        qCDebug(lcSystemVolume) << "no sound server:"
                                << pa_strerror(pa_context_errno(pulse->context));
        pa_context_unref(pulse->context);
        pa_threaded_mainloop_free(pulse->loop);
        return;
    }
    m_pulse = std::move(pulse);
}

void SystemVolume::stop() {
    if (!m_pulse) {
        return;
    }
    pa_threaded_mainloop_lock(m_pulse->loop);
    // Callbacks are removed before the disconnect, so the teardown does not run onState(). The
    // loop's thread is still active, hence the lock.
    pa_context_set_state_callback(m_pulse->context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_pulse->context, nullptr, nullptr);
    pa_context_disconnect(m_pulse->context);
    pa_context_unref(m_pulse->context);
    // The lock must be released first: stopping waits for the loop's thread, which may need the
    // lock to finish.
    pa_threaded_mainloop_unlock(m_pulse->loop);
    // Joins the loop's thread: no callback runs after this.
    pa_threaded_mainloop_stop(m_pulse->loop);
    pa_threaded_mainloop_free(m_pulse->loop);
    m_pulse.reset();
    // Forgotten so that a later watch() does not hand out a value from the old connection.
    m_volume.reset();
}

bool SystemVolume::connected() const {
    return m_pulse && m_pulse->ready;
}

// Does not store or report the value itself: the server's change event brings it back through
// onEvent() to report(). Before the first sink answer the request is dropped.
void SystemVolume::setVolume(double value) {
    if (!m_pulse || !std::isfinite(value)) {
        return;
    }
    const double limited = std::clamp(value, 0.0, 1.0);
    pa_threaded_mainloop_lock(m_pulse->loop);
    if (m_pulse->ready && m_pulse->haveSink) {
        pa_cvolume volume;
        // Sets every channel to the same level: 0.5 becomes 32768 of 65536.
        pa_cvolume_set(&volume, m_pulse->channels.channels,
                       static_cast<pa_volume_t>(std::lround(limited * PA_VOLUME_NORM)));
        if (pa_operation* op = pa_context_set_sink_volume_by_name(
                m_pulse->context, m_pulse->sink.c_str(), &volume, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }
    pa_threaded_mainloop_unlock(m_pulse->loop);
}

void SystemVolume::report(double value) {
    if (!m_pulse) {
        return; // stopped since the server answered
    }
    // Stored before anyone is told, so a listener added in reaction to the signal finds a current
    // value.
    m_volume = value;
    Q_EMIT volumeChanged(value);
    // A listener may stop the watch (and so erase itself) while being called.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        // The loop runs over a copy, so a listener removed by an earlier one is still in it and
        // has to be skipped.
        if (m_listeners.count(id) != 0) {
            listener(value);
        }
    }
}
