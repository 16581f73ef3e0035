#pragma once

// The desktop's media controls (media keys, the panel's player applet, playerctl): an MPRIS 2
// service on the session bus that shows what the playback handler publishes and answers Play,
// Pause, Stop, Next, Previous and seeks by driving the shared player and the current user's
// routines in the stop slot. Without a session bus start() fails and nothing else happens.
// The current item's cover is written to a file of its own on the service's art writer (one
// pool thread, so the writes and removals keep their order) and its URL is published only once
// the file is whole; a newer cover supersedes a write still in flight.
// UI thread (the art writer's jobs touch only their file); lives as long as the handler it reads.
// The destructor waits for the art writer and removes the files it made.

#include "app/player/playback_audio_handler.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantMap>

#include <atomic>
#include <optional>

class MprisService : public QObject {
    Q_OBJECT

public:
    MprisService(PlaybackAudioHandler& handler, QDBusConnection bus, QObject* parent = nullptr);
    ~MprisService() override;

    // Registers the object and a bus name; false when the bus is not there or refuses both the
    // usual name and the per-process one.
    bool start();
    // The bus name taken by start(), empty before.
    const QString& busName() const { return m_busName; }

    // Where the current item's cover is written for the desktop to load (the cache by default).
    void setArtFolder(const QString& folder) { m_artFolder = folder; }

    // The Player interface's values, as the adaptor reads them.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    double rate() const;
    void setRate(double rate);
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const; // microseconds
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;

    // The Player interface's methods.
    void next();
    void previous();
    void pause();
    void playPause();
    void stop();
    void play();
    void seek(qlonglong offsetMicros);
    void setPosition(const QString& trackPath, qlonglong positionMicros);

    // The rates the player accepts.
    static constexpr double kMinimumRate = 0.25;
    static constexpr double kMaximumRate = 4.0;

Q_SIGNALS:
    // The Player interface's Seeked signal (microseconds).
    void seeked(qlonglong position);

private:
    void onStatus(const PlaybackStatus& status);
    // Sends PropertiesChanged with the Player values that differ from those last sent.
    void announceChanges();
    QVariantMap playerProperties() const;
    void seekTo(std::chrono::milliseconds position);
    // Has the current item's cover written to a file of its own; the metadata points at it once
    // it is written (onArtWritten).
    void refreshArt();
    void onArtWritten(const QString& file, quint64 generation, bool ok);
    void removeArtFile(const QString& file);

    PlaybackAudioHandler& m_handler;
    QDBusConnection m_bus;
    QString m_busName;
    QString m_artFolder;
    // The cover file the metadata is to point at (being written, or written), and the one it
    // points at, whole.
    QString m_wantedArtFile;
    QString m_artFile;
    QString m_artUrl;
    // Counts the covers asked for; a write of an earlier one is superseded. Read by the writer.
    std::atomic<quint64> m_artGeneration{0};
    QThreadPool m_artWriter;
    QVariantMap m_announced;
    std::optional<PlaybackStatus> m_lastStatus;
    QString m_lastStatusTrack;
};
