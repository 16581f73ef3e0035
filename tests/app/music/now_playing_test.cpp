// The music layer's face for the screens over a real music controller on the fake player and
// clock: NowPlaying's values and their notifiers (each only when its value moved, position ticks
// apart from the rest), the notices reaching the snackbars, and the queue model's row changes
// replayed onto a mirror, which must end equal to the model without any reset.
#include "app/look/snackbars.h"
#include "app/media/audio_spectrum.h"
#include "app/music/lyrics_service.h"
#include "app/music/music_art_cache.h"
#include "app/music/music_queue_model.h"
#include "app/music/now_playing.h"

#include "controller_rig.h"
#include "music_items.h"
#include "qt_print.h"

#include "support/encoded_image.h"
#include "support/run_task.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::FakeMedia;

namespace music_test {
namespace {

QByteArray pngArt(QColor colour) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    return testing_support::encodedImage(image, "PNG");
}

// Counts every notifier of an object by its signal's name.
class NotifyCounter {
public:
    explicit NotifyCounter(QObject& object) {
        const QMetaObject* meta = object.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal) {
                m_spies.emplace_back(QString::fromLatin1(method.name()),
                                     std::make_unique<QSignalSpy>(&object, method));
            }
        }
    }
    // The names of the notifiers that fired since the last call, sorted, and forgets them.
    QStringList takeFired() {
        QStringList fired;
        for (auto& [name, spy] : m_spies) {
            if (!spy->isEmpty()) {
                fired.append(name);
                spy->clear();
            }
        }
        fired.sort();
        return fired;
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

class NowPlayingTest : public ::testing::Test {
protected:
    NowPlayingTest() { LyricsService::setSavedFolderForTesting(m_lyricsFolder.path()); }
    ~NowPlayingTest() override { LyricsService::setSavedFolderForTesting({}); }

    QList<PlayItem> queueOf(const char* letters, milliseconds length = 60s) {
        QList<PlayItem> items = songs(letters, length.count() / 1000);
        for (const PlayItem& item : items) {
            rig.player.addMedia(item.id(), FakeMedia{.duration = length, .width = 0, .height = 0});
        }
        return items;
    }
    void startAndSettle(const QList<PlayItem>& items, int index = 0) {
        rig.controller.start(items, index);
        ASSERT_TRUE(rig.passUntil(
            [&] { return !rig.controller.loading() && !rig.controller.lyricsLoading(); }));
        rig.pass(100ms);
    }

    // Lyrics saved for the songs stay inside the test.
    QTemporaryDir m_lyricsFolder;
    ControllerRig rig;
};

TEST_F(NowPlayingTest, ReadsTheCurrentSongAndNotifiesOnlyWhatMoved) {
    AudioInfo bee;
    bee.title = QStringLiteral("Bee");
    bee.artist = QStringLiteral("Band");
    bee.album = QStringLiteral("Record");
    rig.infos.insert(QStringLiteral("/m/B.mp3"), bee);
    AudioInfo see;
    see.title = QStringLiteral("See");
    rig.infos.insert(QStringLiteral("/m/C.mp3"), see);
    NowPlaying face(rig.controller);
    EXPECT_FALSE(face.active());
    EXPECT_EQ(face.title(), QString());

    startAndSettle(queueOf("ABC"), 1);
    EXPECT_TRUE(face.active());
    EXPECT_TRUE(face.playing());
    EXPECT_EQ(face.index(), 1);
    EXPECT_EQ(face.count(), 3);
    EXPECT_EQ(face.title(), QStringLiteral("Bee"));
    EXPECT_EQ(face.subtitle(), QStringLiteral("Band • Record"));
    EXPECT_EQ(face.duration(), 60000.0);
    EXPECT_TRUE(face.hasNext());

    // Position ticks touch only the position's notifier.
    NotifyCounter counter(face);
    rig.pass(1s);
    EXPECT_EQ(counter.takeFired(), QStringList{QStringLiteral("positionChanged")});
    EXPECT_GE(face.positionNow(), face.position());

    // A change of one value notifies that value alone.
    rig.controller.cycleRepeat();
    EXPECT_EQ(face.repeat(), 1);
    EXPECT_EQ(counter.takeFired(), QStringList{QStringLiteral("repeatChanged")});
    rig.controller.setRate(1.5);
    rig.controller.setRate(1.5);
    EXPECT_EQ(counter.takeFired(), QStringList{QStringLiteral("rateChanged")});
    face.setVolume(150);
    EXPECT_EQ(face.volume(), 150.0);
    EXPECT_EQ(counter.takeFired(), QStringList{QStringLiteral("volumeChanged")});

    // The next song: a known title without artist.
    face.skipNext();
    ASSERT_TRUE(rig.passUntil([&] { return !rig.controller.loading(); }));
    EXPECT_EQ(face.title(), QStringLiteral("See"));
    EXPECT_EQ(face.artist(), QString());
    EXPECT_EQ(face.subtitle(), QStringLiteral("Unknown artist"));
    EXPECT_FALSE(face.hasNext());

    // Stopping clears the song and takes the face inactive.
    counter.takeFired();
    face.stop();
    EXPECT_FALSE(face.active());
    EXPECT_EQ(face.songId(), QString());
    EXPECT_EQ(face.count(), 0);
    EXPECT_TRUE(counter.takeFired().contains(QStringLiteral("activeChanged")));
}

TEST_F(NowPlayingTest, ANetworkItemShowsItsHostAndNoArtist) {
    NowPlaying face(rig.controller);
    rig.player.addMedia(QStringLiteral("https://radio.example/jazz"),
                        FakeMedia{.duration = 0ms, .width = 0, .height = 0});
    startAndSettle({streamItem(QStringLiteral("jazz"))});
    EXPECT_TRUE(face.active());
    EXPECT_FALSE(face.librarySong());
    EXPECT_EQ(face.title(), QStringLiteral("jazz"));
    EXPECT_EQ(face.artist(), QString());
    EXPECT_EQ(face.subtitle(), QStringLiteral("radio.example"));
}

TEST_F(NowPlayingTest, SleepLyricsArtAndNoticesReachTheScreens) {
    rig.art = pngArt(QColor(200, 30, 30));
    // Two bands, one frame of a millisecond.
    rig.spectrum = AudioSpectrum::parse(QByteArray::fromHex("000003e8021020"));
    ASSERT_TRUE(rig.spectrum);
    NowPlaying face(rig.controller);
    QSignalSpy spectrumChanged(&face, &NowPlaying::spectrumChanged);
    startAndSettle(queueOf("AB"));
    ASSERT_TRUE(rig.passUntil([&] { return face.hasArt(); }));
    const QUrl art = face.artSource();
    EXPECT_FALSE(art.isEmpty());
    EXPECT_NE(face.miniArtSource(), art);
    EXPECT_TRUE(face.miniArtSource().toString().contains(QStringLiteral("/132/")));
    EXPECT_EQ(face.primary(), rig.controller.scheme().primary);

    // The deck and the backdrop take the art's own bytes and the song's spectrum.
    ASSERT_TRUE(rig.controller.art());
    EXPECT_EQ(face.art(), *rig.controller.art());
    EXPECT_FALSE(face.art().isEmpty());
    ASSERT_TRUE(rig.passUntil([&] { return face.spectrum().isValid(); }));
    const QVariant spectrum = face.spectrum();
    ASSERT_EQ(spectrum.metaType(), QMetaType::fromType<AudioSpectrum>());
    EXPECT_EQ(static_cast<const AudioSpectrum*>(spectrum.constData())->bands(), 2);
    const qsizetype spectrumNotices = spectrumChanged.size();
    EXPECT_GE(spectrumNotices, 1);
    rig.pass(2s);
    EXPECT_EQ(spectrumChanged.size(), spectrumNotices) << "the same spectrum notifies once";

    // Forgotten covers (saved tags) give the art a new address.
    QSignalSpy artChanged(&face, &NowPlaying::artChanged);
    MusicArtCache::instance().forget(face.songId());
    EXPECT_EQ(artChanged.size(), 1);
    EXPECT_NE(face.artSource(), art);

    // The sleep deadline is read once; the clock running on does not notify it again.
    QSignalSpy sleepChanged(&face, &NowPlaying::sleepChanged);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    face.setSleepTimer(600000);
    EXPECT_TRUE(face.sleepActive());
    EXPECT_GE(face.sleepDeadline(), double(before + 600000));
    EXPECT_LE(face.sleepDeadline(), double(QDateTime::currentMSecsSinceEpoch() + 600000));
    rig.pass(2s);
    EXPECT_EQ(sleepChanged.size(), 1);
    face.setSleepAtEnd();
    EXPECT_FALSE(face.sleepActive());
    EXPECT_TRUE(face.sleepAtEnd());
    face.clearSleepTimer();
    EXPECT_FALSE(face.sleepAtEnd());
    EXPECT_EQ(sleepChanged.size(), 3);

    // Lyrics and their offset.
    QSignalSpy lyricsChanged(&face, &NowPlaying::lyricsChanged);
    const QString lrc = QStringLiteral("[00:01.00]One\n[00:05.00]Two");
    testing_support::runTask(rig.controller.setLyrics(lrc));
    EXPECT_TRUE(face.hasLyrics());
    EXPECT_TRUE(face.lyricsSynced());
    EXPECT_EQ(face.lyricsText(), lrc);
    EXPECT_EQ(lyricsChanged.size(), 1);
    face.nudgeLyrics(500);
    EXPECT_EQ(face.lyricsOffset(), 500.0);
    EXPECT_EQ(lyricsChanged.size(), 1);

    // The controller's notices show in the snackbars.
    Snackbars::instance().dismiss();
    Q_EMIT rig.controller.messages(QStringLiteral("File not found"));
    EXPECT_EQ(Snackbars::instance().text(), QStringLiteral("File not found"));

    // Music stopped: no art and no spectrum are left for the screens.
    rig.controller.stop();
    rig.pass(50ms);
    EXPECT_TRUE(face.art().isEmpty());
    EXPECT_FALSE(face.spectrum().isValid());
}

TEST_F(NowPlayingTest, EditedLyricsGoToTheSongTheEditorWasOpenedFor) {
    NowPlaying face(rig.controller);
    startAndSettle(queueOf("AB"));
    const QString first = face.songId();
    const QString text = QStringLiteral("[00:01.00]Mine\n[00:02.00]Only");

    // The song changed while the editor was open: the text is saved for its song, not shown.
    face.skipNext();
    ASSERT_TRUE(rig.passUntil(
        [&] { return !rig.controller.loading() && !rig.controller.lyricsLoading(); }));
    ASSERT_NE(face.songId(), first);
    testing_support::runTask(face.saveEditedLyrics(first, true, text));
    EXPECT_FALSE(face.hasLyrics());
    const std::optional<Lyrics> saved =
        testing_support::runTask(LyricsService::local(first, std::nullopt));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->text(), text);

    // Back on that song its lyrics show; an edit of the current song shows at once.
    face.skipPrevious();
    ASSERT_TRUE(rig.passUntil(
        [&] { return !rig.controller.loading() && !rig.controller.lyricsLoading(); }));
    ASSERT_EQ(face.songId(), first);
    EXPECT_EQ(face.lyricsText(), text);
    testing_support::runTask(face.saveEditedLyrics(first, true, QStringLiteral("Plain words")));
    EXPECT_EQ(face.lyricsText(), QStringLiteral("Plain words"));
    EXPECT_FALSE(face.lyricsSynced());

    // A stream's edit arriving after it stopped playing is dropped.
    const QString other = QStringLiteral("https://radio.example/gone");
    testing_support::runTask(face.saveEditedLyrics(other, false, text));
    EXPECT_FALSE(testing_support::runTask(LyricsService::local(other, std::nullopt)));
    EXPECT_EQ(face.lyricsText(), QStringLiteral("Plain words"));
}

// A mirror of the model's keys kept only from its row signals: equal to the model after each
// change when the signals told the change truly.
class RowMirror {
public:
    explicit RowMirror(MusicQueueModel& model) : m_model(model) {
        for (int i = 0; i < model.rowCount(); ++i) {
            keys.append(model.keyAt(i));
        }
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_scope,
                         [this](const QModelIndex&, int first, int last) {
                             for (int i = first; i <= last; ++i) {
                                 keys.insert(i, m_model.keyAt(i));
                             }
                             ++inserts;
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_scope,
                         [this](const QModelIndex&, int first, int last) {
                             keys.remove(first, last - first + 1);
                             ++removes;
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsMoved, &m_scope,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                EXPECT_EQ(first, last);
                keys.move(first, to > first ? to - 1 : to);
                ++moves;
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_scope, [this] { ++resets; });
    }
    QList<qint64> modelKeys() const {
        QList<qint64> out;
        for (int i = 0; i < m_model.rowCount(); ++i) {
            out.append(m_model.keyAt(i));
        }
        return out;
    }

    QList<qint64> keys;
    int inserts = 0;
    int removes = 0;
    int moves = 0;
    int resets = 0;

private:
    MusicQueueModel& m_model;
    QObject m_scope;
};

QStringList titlesOf(const MusicQueueModel& model) {
    QStringList titles;
    for (int i = 0; i < model.rowCount(); ++i) {
        titles.append(model.index(i).data(MusicQueueModel::TitleRole).toString());
    }
    return titles;
}

int currentRow(const MusicQueueModel& model) {
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.index(i).data(MusicQueueModel::CurrentRole).toBool()) {
            return i;
        }
    }
    return -1;
}

TEST_F(NowPlayingTest, TheQueueModelMovesInsertsAndRemovesRowsWithoutAReset) {
    MusicQueueModel model(rig.controller);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    RowMirror mirror(model);
    // The same song twice, as a started list may hold it.
    QList<PlayItem> items = queueOf("ABCD");
    items.append(items.at(0));
    startAndSettle(items);
    EXPECT_EQ(titlesOf(model).join(u','), QStringLiteral("A.mp3,B.mp3,C.mp3,D.mp3,A.mp3"));
    EXPECT_NE(model.keyAt(0), model.keyAt(4));
    EXPECT_EQ(currentRow(model), 0);
    EXPECT_EQ(mirror.keys, mirror.modelKeys());

    // A move carries the row's key along.
    const qint64 keyOfB = model.keyAt(1);
    rig.controller.moveInQueue(1, 3);
    EXPECT_EQ(titlesOf(model).join(u','), QStringLiteral("A.mp3,C.mp3,D.mp3,B.mp3,A.mp3"));
    EXPECT_EQ(model.keyAt(3), keyOfB);
    EXPECT_EQ(mirror.keys, mirror.modelKeys());
    EXPECT_GE(mirror.moves, 1);

    // Removal takes only the rows of that song; the others keep their keys.
    const QList<qint64> before = mirror.modelKeys();
    rig.controller.removeSongs({items.at(2).id()});
    EXPECT_EQ(titlesOf(model).join(u','), QStringLiteral("A.mp3,D.mp3,B.mp3,A.mp3"));
    EXPECT_EQ(mirror.keys, mirror.modelKeys());
    EXPECT_EQ(mirror.modelKeys(),
              (QList<qint64>{before.at(0), before.at(2), before.at(3), before.at(4)}));

    // Songs put after the current one are inserted rows with new keys.
    rig.player.addMedia(QStringLiteral("/m/E.mp3"), FakeMedia{.duration = 60s});
    rig.controller.playNext(songs("E", 60));
    EXPECT_EQ(titlesOf(model).join(u','), QStringLiteral("A.mp3,E.mp3,D.mp3,B.mp3,A.mp3"));
    EXPECT_EQ(mirror.keys, mirror.modelKeys());
    EXPECT_EQ(mirror.inserts, 2); // the started list, then E

    // The current mark follows the queue's place.
    rig.controller.jumpTo(3);
    ASSERT_TRUE(rig.passUntil([&] { return !rig.controller.loading(); }));
    EXPECT_EQ(currentRow(model), 3);

    // Shuffle reorders by moves alone.
    const QList<qint64> unshuffled = mirror.modelKeys();
    rig.controller.setShuffle(true);
    EXPECT_EQ(mirror.keys, mirror.modelKeys());
    QList<qint64> sortedBefore = unshuffled;
    QList<qint64> sortedAfter = mirror.modelKeys();
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    EXPECT_EQ(sortedBefore, sortedAfter);

    // Stopping empties the list by removal.
    rig.controller.stop();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(mirror.keys.isEmpty());
    EXPECT_EQ(mirror.resets, 0);
}

} // namespace
} // namespace music_test
