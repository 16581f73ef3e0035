/*
 * Runs KnownFolders::lookup() against a user-dirs.dirs file in a temporary home. The fixture
 * redirects HOME and XDG_CONFIG_HOME before each test; the test must then write its settings
 * before it calls lookup(), so that the answer comes from them and not from the account running
 * the tests. One test pins names and order, the other the omission of an entry that points at the
 * home folder itself.
 */
#include "host/platform/known_folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points HOME and the user-dirs settings at a temporary folder for one test.
class KnownFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            saved.emplace_back(name, qgetenv(name));
        }
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        // In test mode QStandardPaths answers with test locations of its own, which would bypass
        // the redirected settings.
        QStandardPaths::setTestModeEnabled(false);
    }
    void TearDown() override {
        QStandardPaths::setTestModeEnabled(true);
        for (const auto& [name, value] : saved) {
            qputenv(name, value);
        }
    }
    // A failed ASSERT leaves only this helper, not the calling test. The file is closed, and so
    // flushed, on return.
    void writeUserDirs(const QByteArray& content) {
        QDir().mkpath(home.filePath(QStringLiteral(".config")));
        QFile file(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir home;
    std::vector<std::pair<const char*, QByteArray>> saved;
};

TEST_F(KnownFoldersTest, AnswersTheUserDirsInTheirFixedOrder) {
    // Written in another order than expected below: pictures stand first here but last in the
    // answer.
    writeUserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
                  "XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    const auto folders = KnownFolders::lookup();
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[0],
              std::make_pair(QStringLiteral("videos"), home.filePath(QStringLiteral("Filme"))));
    EXPECT_EQ(folders[1],
              std::make_pair(QStringLiteral("music"), home.filePath(QStringLiteral("Musik"))));
    EXPECT_EQ(folders[2].first, QStringLiteral("downloads"));
    EXPECT_EQ(folders[3],
              std::make_pair(QStringLiteral("pictures"), home.filePath(QStringLiteral("Bilder"))));
}

TEST_F(KnownFoldersTest, LeavesOutAFolderSwitchedOffAsTheHomeFolder) {
    writeUserDirs("XDG_VIDEOS_DIR=\"$HOME/\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    for (const auto& [name, path] : KnownFolders::lookup()) {
        EXPECT_NE(name, QStringLiteral("videos")) << path.toStdString();
        // cleanPath() drops the trailing slash, so "$HOME/" would still be recognised as the home
        // folder.
        EXPECT_NE(QDir::cleanPath(path), QDir::cleanPath(home.path()));
    }
}

} // namespace
