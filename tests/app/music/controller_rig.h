#pragma once

// A music controller on a fake shared player, fake timers and one fake clock, with its own
// preferences store, music library and metadata rows: time passes only when a test lets it
// (pass), so fades, polls, the completion grace and the sleep timer run in milliseconds. The
// controller and the library are installed as the instances for the rig's lifetime. Test thread.

#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/player/playback_audio_handler.h"

#include "support/fake_clock.h"
#include "support/fake_media_player.h"
#include "support/fake_screen_timers.h"
#include "support/temporary_preferences.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace music_test {

class ControllerRig {
public:
    ControllerRig();
    ~ControllerRig();

    // Lets `time` pass on the clock in steps, handling the events each step brings.
    void pass(std::chrono::milliseconds time,
              std::chrono::milliseconds step = std::chrono::milliseconds{5});
    // Handles the events that are due without moving the clock.
    void settle();
    // Passes time until the predicate holds; false when `limit` passed first.
    bool passUntil(const std::function<bool()>& predicate,
                   std::chrono::milliseconds limit = std::chrono::seconds{30},
                   std::chrono::milliseconds step = std::chrono::milliseconds{5});

    // How often the player was asked for an operation ("open", "append"...).
    int calls(const QString& name) const;
    // The players' volumes as they changed, with the clock's time of each change.
    struct VolumeChange {
        std::chrono::milliseconds at;
        double volume;
    };
    const QList<VolumeChange>& volumes() const { return m_volumes; }
    void clearVolumes() { m_volumes.clear(); }
    // The locations of the entries the shared player played, in order (an entry it opened or
    // moved on to by itself).
    const QStringList& played() const { return m_played; }
    // The play count that the library stores for a song.
    int playCount(const QString& id) const;
    // Puts tags on the fake player as libmpv lists them for the open file.
    void setTags(const QList<std::pair<QString, QString>>& tags);

    testing_support::TemporaryPreferences preferences;
    testing_support::FakeClock clock;
    testing_support::FakeScreenTimers timers{clock};
    testing_support::FakeMediaPlayer& player;
    PlaybackAudioHandler handler;
    MusicLibrary library;
    LibraryService::AudioInfoMap infos;
    // The spectrum every song's file gives.
    std::optional<AudioSpectrum> spectrum;
    // The album art every song has.
    std::optional<QByteArray> art;
    MusicController controller;
    QStringList messages;

private:
    QList<VolumeChange> m_volumes;
    QStringList m_played;
    qint64 m_currentEntry = 0;
};

} // namespace music_test
