#pragma once

// The fixture of the player screen's tests: a temporary preferences store, a fake clock that
// drives both the fake media player and the screen's timers, the playback handler over that
// player, services that record what the screen asks of them, and items of each kind.

#include "app/models/play_item.h"
#include "app/platform/player_reply.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_screen_state.h"

#include "support/fake_clock.h"
#include "support/fake_media_player.h"
#include "support/fake_screen_timers.h"
#include "support/temporary_preferences.h"

#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace player_test {

using namespace std::chrono_literals;
using testing_support::FakeMedia;
using testing_support::FakeMediaPlayer;

// A library video whose file the test may hold back.
class TestAsset : public MediaAsset {
public:
    std::optional<QString> path;
    // Set: file() waits until the test completes it.
    std::optional<PlayerReply<void>> gate;

    QCoro::Task<std::optional<QString>> file() const override;
    QCoro::Task<std::optional<QString>> mediaUrl() const override;
    std::optional<QString> knownPath() const override { return path; }
};

class PlayerScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A library video at the path (its fake media lasts `duration`).
    PlayItem video(const QString& path, std::chrono::milliseconds duration = 100s,
                   std::shared_ptr<TestAsset>* asset = nullptr);
    // A song of the library (media asset, audio, no address).
    PlayItem song(const QString& path, std::chrono::milliseconds duration = 100s);
    // A network stream (remote) and a file opened from outside (a file: address).
    PlayItem stream(const QString& url, std::chrono::milliseconds duration = 100s);
    PlayItem openedFile(const QString& path, std::chrono::milliseconds duration = 100s);

    PlayerScreenServices services();
    // Makes the screen for the list without opening it.
    PlayerScreenState& make(QList<PlayItem> items, int start = 0, bool shuffle = false);
    // Makes and opens the screen, then lets the first load run as far as it can.
    PlayerScreenState& open(QList<PlayItem> items, int start = 0, bool shuffle = false);
    void closeScreen();

    // Lets queued work run (fake answers, resumed loads).
    void settle(int rounds = 40);
    // Moves the fake clock in steps of at most `slice`, settling after each.
    void advance(std::chrono::milliseconds by, std::chrono::milliseconds slice = 100ms);

    // How often the fake player was asked for an operation ("open", "seek"...).
    int calls(const QString& name) const;

    testing_support::TemporaryPreferences prefs;
    testing_support::FakeClock clock;
    testing_support::FakeScreenTimers timers{clock};
    FakeMediaPlayer* fake = nullptr;
    std::unique_ptr<PlaybackAudioHandler> handler;
    QList<bool> fullscreenRequests;
    QStringList sidecarFiles;
    // The video files whose sidecar subtitles the screen asked for.
    QStringList sidecarsAskedFor;
    // What the screen asked of the brightness, the system volume, the launcher and the sheet
    // presenter; the answers of the sheets shown next, in order (none: dismissed).
    static constexpr std::chrono::milliseconds kDoubleTapInterval{300};
    QList<double> brightnessSets;
    int brightnessResets = 0;
    QList<double> volumeSets;
    std::function<void(double)> volumeListener;
    int volumeStops = 0;
    bool openExternallyAnswer = true;
    QList<PlayItem> openedExternally;
    QStringList sheetsShown;
    QList<QVariantMap> sheetProperties;
    QList<GlassSheetOptions> sheetOptions;
    QList<QVariant> sheetAnswers;
    std::optional<PlayerReply<void>> sidecarGate;
    // What the file picker answers (none: cancelled), and how often it was shown.
    std::optional<QString> pickedFile;
    int picks = 0;
    // The folder the picker was to open in, at each pick.
    QList<std::optional<QString>> pickerFolders;
    // What the online search answers, and the queries it was opened with.
    std::optional<QString> foundSubtitle;
    // When set, the subtitle search stays open until it is answered.
    std::optional<PlayerReply<void>> searchGate;
    QStringList searchQueries;
    // Set: each sheet shown waits for it before it takes its answer from sheetAnswers.
    std::optional<PlayerReply<void>> sheetGate;
    std::unique_ptr<PlayerScreenState> screen;
};

} // namespace player_test
