// The whole start-up sequence with real libmpv (no audio), a temporary preferences store and a
// view that records the root item instead of showing it.
#include "app/app_main.h"
#include "app/platform/preferences.h"
#include "app/player/audio_handler.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "engine/engine_view.h"
#include "engine/local_messenger_pair.h"

#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QQmlEngine>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class RecordingView final : public engine::EngineView {
public:
    QQmlEngine* qmlEngine() override { return &engine; }
    void setRootSource(const QUrl& source) override { root = source; }

    QQmlEngine engine;
    QUrl root;
};

TEST(AppMain, DamagedPlayerSettingsStartWithDefaultsAndTheHandlerIsSetOnce) {
    testing_support::TemporaryPreferences prefs;
    prefs->setString(QStringLiteral("player_prefs_v1"), QStringLiteral("{\"speed\": 2.0, broken"));
    PlayerPrefs::speed = 3.0;

    engine::LocalMessengerPair messengers;
    RecordingView view;
    testing_support::runTask(appMain({QStringLiteral("--flag"), QString()}, messengers.app(), view),
                             std::chrono::seconds(30));

    EXPECT_EQ(view.root, QUrl(QStringLiteral("qrc:/Vexalune/Mirandel.qml")));
    EXPECT_DOUBLE_EQ(PlayerPrefs::speed, 1.0);
    ASSERT_TRUE(hasAudioHandler());
    EXPECT_THROW(setAudioHandler(std::make_unique<PlaybackAudioHandler>()), std::logic_error);
    releaseAudioHandlerAtExit();
}

} // namespace
