// A tag write of the song that plays, on the controller rig's fake player: the player stops for
// the write and the song goes on where it was, in the same play state; a song skipped to while
// the file was free keeps playing instead of the written one.

#include "app/music/id3.h"
#include "app/music/song_tag_writer.h"

#include "controller_rig.h"
#include "music_items.h"
#include "qt_print.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace music_test {
namespace {

class SongTagWriterPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"A", "B"}) {
            const QString path = folder.filePath(QString::fromLatin1(name) + u".mp3"_s);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // No tag yet: the writer puts one in front of these bytes.
            file.write(QByteArray(4096, name[0]));
            items.append(songItem(path, 60));
            rig.player.addMedia(path, testing_support::FakeMedia{.duration = 60s});
        }
        SongTagWriter::setReplaceForTesting(
            [this](QString id, QString source) -> QCoro::Task<bool> {
                playingDuringWrite = rig.player.state().playing;
                if (during) {
                    during();
                }
                QFile::remove(id);
                co_return QFile::copy(source, id);
            });
    }
    void TearDown() override { SongTagWriter::setReplaceForTesting({}); }

    // Runs the write of the current song while the rig's clock moves.
    bool writeCurrent() {
        std::optional<bool> result;
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await SongTagWriter::write(
                items[0].asset(),
                [](const QMap<TagField, QString>&) {
                    return QMap<TagField, QString>{{TagField::title, u"Renamed"_s}};
                },
                std::nullopt, false);
        };
        QCoro::Task<void> task = run();
        QElapsedTimer clock;
        clock.start();
        while (!result && clock.elapsed() < 20000) {
            rig.pass(5ms);
            QThread::msleep(1);
        }
        EXPECT_TRUE(result) << "the write did not end";
        rig.pass(100ms);
        return result.value_or(false);
    }

    QTemporaryDir folder;
    ControllerRig rig;
    QList<PlayItem> items;
    std::optional<bool> playingDuringWrite;
    std::function<void()> during;
};

TEST_F(SongTagWriterPlayback, ThePlayingSongStopsForTheWriteAndGoesOnWhereItWas) {
    for (const bool playing : {true, false}) {
        rig.controller.start(items, 0);
        ASSERT_TRUE(rig.passUntil([&] { return rig.controller.playing(); }));
        rig.pass(3s);
        if (!playing) {
            rig.controller.playOrPause();
            ASSERT_TRUE(rig.passUntil([&] { return !rig.controller.playing(); }));
        }
        const auto before = rig.player.state().position;
        const int opens = rig.calls(u"open"_s);
        EXPECT_TRUE(writeCurrent());
        EXPECT_EQ(playingDuringWrite, std::optional<bool>(false)) << "the file was not free";
        EXPECT_EQ(rig.calls(u"open"_s), opens + 1) << "reopened once";
        EXPECT_TRUE(rig.controller.isCurrent(items[0].id()));
        EXPECT_EQ(rig.controller.playing(), playing);
        EXPECT_GE(rig.player.state().position, before - 100ms);
        EXPECT_LE(rig.player.state().position, before + 500ms);
    }
}

TEST_F(SongTagWriterPlayback, ASongSkippedToDuringTheWriteKeepsPlaying) {
    rig.controller.start(items, 0);
    ASSERT_TRUE(rig.passUntil([&] { return rig.controller.playing(); }));
    rig.pass(3s);
    during = [&] { rig.controller.skipNext(); };
    EXPECT_TRUE(writeCurrent());
    EXPECT_TRUE(rig.controller.isCurrent(items[1].id()));
    EXPECT_TRUE(rig.controller.playing());
    EXPECT_LT(rig.player.state().position, 2s) << "the next song from its start";
    EXPECT_EQ(rig.played().last(), items[1].id());
}

} // namespace
} // namespace music_test
