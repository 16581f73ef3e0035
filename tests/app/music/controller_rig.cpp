/*
 * Builds a music controller over fakes and drives it by hand. The constructor wires the
 * controller's services to the rig's own fields, installs the controller and library as
 * process-wide instances, and records messages, volumes and played entries from signals. Time
 * moves only through pass and passUntil, which advance the shared clock step by step and settle
 * after each step. The destructor takes the same path to let pending waits end before it removes
 * the instances, so only one rig should exist at a time.
 */
#include "controller_rig.h"

#include "app/music/music_play_count_store.h"
#include "app/music/music_resume_store.h"
#include "app/player/player_prefs.h"

#include "support/run_task.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace music_test {

using std::chrono::milliseconds;
using testing_support::FakeMediaPlayer;

namespace {

// Returns an owning pointer: the rig binds its player reference to it, then the handler adopts it
// through a unique_ptr. The reference is valid only while the handler lives, and must be declared
// before it.
FakeMediaPlayer* makePlayer(testing_support::FakeClock& clock) {
    return new FakeMediaPlayer(&clock);
}

} // namespace

// The service lambdas read infos, art and spectrum when they are called, so a test may change
// those fields after construction.
ControllerRig::ControllerRig()
    : player(*makePlayer(clock)),
      handler(std::unique_ptr<AbstractMediaPlayer>(&player), clock.source()),
      controller(MusicControllerServices{
          .handler = [this]() -> PlaybackAudioHandler& { return handler; },
          .timers = &timers,
          .fetchAudioInfo = [this]() -> QCoro::Task<LibraryService::AudioInfoMap> {
              co_return infos;
          },
          .albumArt = [this](QString, int) -> QCoro::Task<std::optional<QByteArray>> {
              co_return art;
          },
          .audioSpectrum = [this](QString) -> QCoro::Task<std::optional<AudioSpectrum>> {
              co_return spectrum;
          }}) {
    PlayerPrefs::reset();
    MusicResumeStore::resetForTesting();
    MusicLibrary::setInstanceForTesting(&library);
    MusicController::setInstanceForTesting(&controller);
    QObject::connect(&controller, &MusicController::messages,
                     [this](const QString& text) { messages.append(text); });
    QObject::connect(&player, &AbstractMediaPlayer::volumeChanged, [this](double volume) {
        m_volumes.append({clock.now(), volume});
    });
    QObject::connect(&player, &AbstractMediaPlayer::playlistChanged,
                     [this](const MediaPlaylist& playlist) {
                         if (playlist.index < 0 || playlist.index >= playlist.entries.size()) {
                             return;
                         }
                         const PlaylistEntry& entry = playlist.entries.at(playlist.index);
                         // Compares ids, not locations: a repeated signal for one entry is
                         // recorded once, while the same file queued under two ids is recorded
                         // twice.
                         if (entry.id != m_currentEntry) {
                             m_currentEntry = entry.id;
                             m_played.append(entry.location);
                         }
                     });
}

ControllerRig::~ControllerRig() {
    // Every wait of the controller ends within the longest one (the completion grace), and
    // the player answers what it was asked, so nothing is left suspended.
    controller.stop();
    pass(std::chrono::seconds{3}, milliseconds{50});
    settle();
    // The instances go only after the last settle, as the events it handles may still look them
    // up.
    MusicController::setInstanceForTesting(nullptr);
    MusicLibrary::setInstanceForTesting(nullptr);
    MusicResumeStore::resetForTesting();
    PlayerPrefs::reset();
}

void ControllerRig::settle() {
    // Several rounds, because handling an event can start new worker work, whose result is
    // delivered only in a later round.
    for (int i = 0; i < 12; ++i) {
        // Work on worker threads (the lookups of lyrics files) ends within the same instant of
        // the fake clock, so no test depends on how fast the threads run.
        QThreadPool::globalInstance()->waitForDone(5000);
        QCoreApplication::processEvents();
    }
}

void ControllerRig::pass(milliseconds time, milliseconds step) {
    settle();
    for (milliseconds passed{0}; passed < time; passed += step) {
        // The last step is cut short so that the clock moves by exactly `time`: 12 ms in steps of
        // 5 goes 5, 5, 2.
        clock.advance(std::min(step, time - passed));
        settle();
    }
}

bool ControllerRig::passUntil(const std::function<bool()>& predicate, milliseconds limit,
                              milliseconds step) {
    settle();
    // The predicate is tried before each step, so on success the clock stays at the step where it
    // first held. Steps are not shortened: with a limit of 10 ms and steps of 5 it is tried at 0,
    // 5 and 10, then once more at 15. The step must be above zero, or the loop would not advance.
    for (milliseconds passed{0}; passed <= limit; passed += step) {
        if (predicate()) {
            return true;
        }
        clock.advance(step);
        settle();
    }
    return predicate();
}

int ControllerRig::calls(const QString& name) const {
    return static_cast<int>(player.calls().count(name));
}

void ControllerRig::setTags(const QList<std::pair<QString, QString>>& tags) {
    MpvBackend& mpv = *player.mpv();
    testing_support::runTask(
        mpv.setPropertyText(QStringLiteral("metadata/list/count"), QString::number(tags.size())));
    // Keys and values are numbered from 0 up to the count set above; an empty list sets only the
    // count.
    for (int i = 0; i < tags.size(); ++i) {
        testing_support::runTask(
            mpv.setPropertyText(QStringLiteral("metadata/list/%1/key").arg(i), tags.at(i).first));
        testing_support::runTask(mpv.setPropertyText(
            QStringLiteral("metadata/list/%1/value").arg(i), tags.at(i).second));
    }
}

int ControllerRig::playCount(const QString& id) const {
    return MusicPlayCountStore::all().value(id, 0);
}

} // namespace music_test
