#pragma once

// The system volume on the desktop: the default output's (sink's) volume of the sound server
// (PulseAudio, or PipeWire's PulseAudio service) as a value from 0 to 1, its changes, and setting
// it. It is not the player's own volume. Without a server everything quietly does nothing: no
// value comes and setting is ignored. The system's own volume display is not ours to hide.
//
// Threads: libpulse runs its threaded main loop on a thread of its own, started with the first
// watcher and stopped (and joined) when the last one goes or the object is destroyed; its
// callbacks only note the server's answers and post each volume to this object on the UI
// thread, where the listeners are called. Calls from the UI thread take the loop's lock only for
// the moment of sending a request, never waiting for an answer.

#include <QByteArray>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class SystemVolume : public QObject {
    Q_OBJECT

public:
    // `server` is a libpulse server address ("unix:/path"); none for the user's own server.
    explicit SystemVolume(std::optional<QByteArray> server = std::nullopt,
                          QObject* parent = nullptr);
    ~SystemVolume() override;

    // The application's instance (the user's server).
    static SystemVolume& instance();

    // Starts listening: every volume the server reports (the current one first) reaches the
    // listener on the UI thread until the answer is called (once; later calls do nothing).
    std::function<void()> watch(std::function<void(double)> listener);
    // Sets the default output's volume, every channel alike (limited to 0..1). Ignored while
    // nobody watches or no server answers.
    void setVolume(double value);
    // The last volume the server reported, none before the first.
    std::optional<double> volume() const { return m_volume; }
    bool connected() const;

Q_SIGNALS:
    void volumeChanged(double value);

private:
    struct Pulse;
    void start();
    void stop();
    void report(double value);

    std::optional<QByteArray> m_server;
    std::unique_ptr<Pulse> m_pulse;
    std::map<int, std::function<void(double)>> m_listeners;
    int m_nextListener = 1;
    std::optional<double> m_volume;
};
