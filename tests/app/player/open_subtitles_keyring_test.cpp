// The OpenSubtitles key in a real Secret Service (gnome-keyring on a private bus), through the
// program's own keychain store: a key left in the settings moves in, and a set key reads back.

#include "app/player/open_subtitles.h"
#include "app/player/subtitle_names.h"

#include "peers/gnome_keyring.h"

#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;
namespace keys = subtitle_names::open_subtitles;

TEST(OpenSubtitlesKeyring, TheKeyMovesIntoTheKeyringAndReadsBack) {
    const testing_peers::GnomeKeyring keyring;
    ASSERT_TRUE(keyring.error().isEmpty()) << keyring.error().toStdString();
    keyring.useAsSessionBus();
    testing_support::TemporaryPreferences prefs;
    prefs->setString(QString::fromLatin1(keys::legacyApiKeyKey), QStringLiteral(" legacy-key "));

    EXPECT_EQ(runTask(OpenSubtitles::apiKey(), std::chrono::seconds(30)),
              QStringLiteral("legacy-key"));
    EXPECT_FALSE(prefs->contains(QString::fromLatin1(keys::legacyApiKeyKey)));
    // Read again from the keyring alone.
    EXPECT_EQ(runTask(OpenSubtitles::apiKey(), std::chrono::seconds(30)),
              QStringLiteral("legacy-key"));

    EXPECT_TRUE(
        runTask(OpenSubtitles::setApiKey(QStringLiteral("  new  ")), std::chrono::seconds(30)));
    EXPECT_EQ(runTask(OpenSubtitles::apiKey(), std::chrono::seconds(30)), QStringLiteral("new"));
    EXPECT_TRUE(runTask(OpenSubtitles::setApiKey(QString()), std::chrono::seconds(30)));
    EXPECT_EQ(runTask(OpenSubtitles::apiKey(), std::chrono::seconds(30)), std::nullopt);
    const QStringList stored = prefs->keys();
    for (const QString& key : stored) {
        EXPECT_FALSE(prefs->getString(key).value_or(QString()).contains(u"new"))
            << key.toStdString();
    }
}

} // namespace
