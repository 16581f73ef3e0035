// The OpenSubtitles key where no Secret Service answers: a key an older version kept in the
// settings stays there (and is still used), and setting a key says it could not.

#include "app/player/open_subtitles.h"
#include "app/player/subtitle_names.h"

#include "peers/gnome_keyring.h"

#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;
namespace keys = subtitle_names::open_subtitles;

TEST(OpenSubtitlesKeyringAbsent, TheLegacyKeySurvivesAndSettingAKeyFails) {
    const testing_peers::GnomeKeyring bus(/*withKeyring=*/false);
    ASSERT_TRUE(bus.error().isEmpty()) << bus.error().toStdString();
    bus.useAsSessionBus();
    testing_support::TemporaryPreferences prefs;
    prefs->setString(QString::fromLatin1(keys::legacyApiKeyKey), QStringLiteral("legacy-key"));

    EXPECT_EQ(runTask(OpenSubtitles::apiKey(), std::chrono::seconds(30)),
              QStringLiteral("legacy-key"));
    EXPECT_EQ(prefs->getString(QString::fromLatin1(keys::legacyApiKeyKey)),
              QStringLiteral("legacy-key"));

    EXPECT_FALSE(
        runTask(OpenSubtitles::setApiKey(QStringLiteral("other")), std::chrono::seconds(30)));
    EXPECT_EQ(prefs->getString(QString::fromLatin1(keys::legacyApiKeyKey)),
              QStringLiteral("legacy-key"));
    EXPECT_EQ(runTask(OpenSubtitles::apiKey(), std::chrono::seconds(30)),
              QStringLiteral("legacy-key"));
}

} // namespace
