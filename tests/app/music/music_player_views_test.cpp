// The music player screen and its sheets as a user meets them, by clicks, keys and drags on the
// real QML over the real music library (ffmpeg-made songs, the real desktop scan) and a real
// music controller on libmpv (null output): a song opened from the Songs tab shows the screen,
// which seeks, skips and takes its keys; the record look's deck seeks by a tap or a drag on its
// ring and pauses by a tap on the record, the cover and full looks show their decks over the
// seek bar; synced lyrics from the song's .lrc file follow the song; the queue sheet reorders by a
// drag of a handle and takes out the swiped row; the sleep sheet and its minutes dialog set the
// timer; the equaliser chips reach libmpv's "af"; the menu's stop closes the screen. With
// MUSIC_SHOTS set to a folder, the screen and its sheets are saved there as pictures.

#include "app/look/snackbars.h"
#include "app/music/music_player_screen_state.h"
#include "app/music/music_tab_state.h"
#include "app/platform/media_player.h"
#include "app/platform/mpv_backend.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"

#include "music_screens_fixture.h"
#include "qt_print.h"

#include "support/find_item.h"
#include "support/software_scene_graph.h"
#include "support/stack_rest.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <string_view>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing_support::runTask;
using testing_support::waitUntil;

class MusicPlayerViewsTest : public MusicShownTest {
protected:
    MusicPlayerViewsTest()
        : handler_(
              std::make_unique<MediaPlayer>(MediaPlayerConfig{.vo = u"null"_s, .ao = u"null"_s})) {}

    void SetUp() override {
        PlayerPrefs::reset();
        MusicShownTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The real controller on libmpv in place of the fixture's recording one.
        real_ = std::make_unique<MusicController>(MusicControllerServices{
            .handler = [this]() -> PlaybackAudioHandler& { return handler_; },
            .timers = nullptr,
            .fetchAudioInfo = [this]() -> QCoro::Task<LibraryService::AudioInfoMap> {
                co_return library_.infos();
            }});
        MusicController::setInstanceForTesting(real_.get());
    }

    void TearDown() override {
        if (real_) {
            real_->stop();
            waitUntil([&] { return handler_.released(); }, 3s);
        }
        closeView();
        // Let every wait of the controller end (the longest is the completion grace).
        waitUntil([] { return false; }, 1600ms);
        MusicController::setInstanceForTesting(&controller_);
        real_.reset();
        MusicShownTest::TearDown();
        PlayerPrefs::reset();
        EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
    }

    MusicController& controller() { return *real_; }

    // Shows the music section, waits for its first load and opens the song with that title
    // from the Songs tab: the player screen shows with it playing.
    void openSong(const QString& title) {
        ASSERT_NO_FATAL_FAILURE(showView(u"qrc:/music_player_views/MusicView.qml"_s, 6,
                                         QQuickView::SizeRootObjectToView));
        QQuickItem* row = withText(content(), u"QQuickText"_s, title);
        ASSERT_TRUE(row) << title.toStdString();
        click(row);
        ASSERT_TRUE(waitUntil([&] { return screen() != nullptr; }, 10s));
        ASSERT_TRUE(waitUntil(
            [&] {
                return controller().active() && !controller().loading() && controller().playing() &&
                       controller().duration() > 0ms;
            },
            15s));
        ASSERT_TRUE(testing_support::waitForStackRest(content()));
        settle();
    }

    MusicPlayerScreenState* screen() {
        QQuickItem* page = item(u"musicPlayerScreen"_s);
        return page ? page->findChild<MusicPlayerScreenState*>() : nullptr;
    }
    QString titleOfCurrent() { return controller().titleOf(controller().currentItem()); }
    QStringList queueTitles() {
        QStringList titles;
        for (const PlayItem& entry : controller().queue()) {
            titles.append(controller().titleOf(entry));
        }
        return titles;
    }

    // Waits for a sheet or dialog sliding in to bring the item inside the window, then clicks.
    void clickNamed(const QString& name) {
        QQuickItem* found = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            found = item(name);
            if (!found || !found->isVisible() || !found->isEnabled()) {
                return false;
            }
            const QPointF at = centre(found);
            return at.x() >= 0 && at.y() >= 0 && at.x() < view_->width() &&
                   at.y() < view_->height();
        })) << name.toStdString();
        QTest::qWait(300); // the sheet's opening transition
        click(found);
    }
    QQuickItem* withText(QQuickItem* from, const QString& className, const QString& text) {
        if (!from || !from->isVisible()) {
            return nullptr;
        }
        if (from->inherits(className.toLatin1()) && from->property("text") == text) {
            return from;
        }
        for (QQuickItem* child : from->childItems()) {
            if (QQuickItem* found = withText(child, className, text)) {
                return found;
            }
        }
        return nullptr;
    }
    void key(Qt::Key pressed) {
        QTest::keyClick(view_.get(), pressed);
        QTest::qWait(50);
    }
    QString mpvText(const char* property) {
        try {
            return runTask(handler_.player().mpv()->propertyText(QString::fromLatin1(property)));
        } catch (const std::exception&) {
            return {};
        }
    }
    // The player's transitions take a little longer to come to rest.
    void snap(const QString& name) { MusicShownTest::snap(name, 400); }

    PlaybackAudioHandler handler_;
    std::unique_ptr<MusicController> real_;
};

TEST_F(MusicPlayerViewsTest, ASongFromTheSongsTabShowsTheScreenWhichSeeksSkipsAndStops) {
    ASSERT_NO_FATAL_FAILURE(openSong(u"Second"_s));
    EXPECT_EQ(titleOfCurrent(), u"Second");
    EXPECT_TRUE(withText(content(), u"QQuickText"_s, u"Second"_s));
    EXPECT_TRUE(withText(content(), u"QQuickText"_s, u"Ann \u2022 Leaves"_s));
    EXPECT_TRUE(item(u"wideLayout"_s));
    snap(u"music-player-wide"_s);

    // Narrower than high: the tall layout.
    view_->resize(460, 780);
    ASSERT_TRUE(waitUntil([&] { return item(u"tallLayout"_s) != nullptr; }));
    EXPECT_FALSE(item(u"wideLayout"_s));
    snap(u"music-player-tall"_s);

    // The lyrics pane takes the deck's place, with the seek bar below it: a click at three
    // quarters of the bar seeks there (the songs are 31 s long). Closed, it gives the place back.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"lyrics"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"lyricsPane"_s) != nullptr; }));
    EXPECT_TRUE(screen()->showLyrics());
    settle();
    QQuickItem* bar = item(u"seekBar"_s);
    ASSERT_TRUE(bar && bar->isVisible());
    const QPointF at = bar->mapToScene(QPointF(bar->width() * 0.75, bar->height() / 2));
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, at.toPoint());
    ASSERT_TRUE(waitUntil([&] { return controller().position() > 20s; }, 5s))
        << controller().position().count();
    EXPECT_FALSE(screen()->dragging());
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"lyrics"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"lyricsPane"_s) == nullptr; }));

    // Left goes back 10 s; Space pauses and plays.
    const auto before = controller().position();
    key(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return controller().position() < before - 7s; }, 5s));
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !controller().playing(); }, 5s));
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return controller().playing(); }, 5s));

    // Next, by the button and by the media key.
    const int index = controller().index();
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"next"_s));
    ASSERT_TRUE(waitUntil([&] { return controller().index() == index + 1; }, 5s));
    key(Qt::Key_MediaNext);
    ASSERT_TRUE(waitUntil([&] { return controller().index() == index + 2; }, 5s));
    ASSERT_TRUE(waitUntil(
        [&] { return withText(content(), u"QQuickText"_s, titleOfCurrent()) != nullptr; }, 5s));

    // The speed sheet sets the rate; the menu shows the look and the crossfade.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"speed"_s));
    snap(u"music-speed-sheet"_s);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"choice4"_s));
    ASSERT_TRUE(waitUntil([&] { return controller().rate() == 1.5; }, 5s));
    QTest::qWait(400);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicMore"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"menuLook"_s) != nullptr; }));
    snap(u"music-player-menu"_s);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"menuLook"_s));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"choice1"_s));
    ASSERT_TRUE(waitUntil([&] { return PlayerPrefs::nowPlaying == u"cover"; }, 5s));
    QTest::qWait(400);

    // The menu's Stop ends music and the screen closes itself.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicMore"_s));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"menuStop"_s));
    ASSERT_TRUE(waitUntil([&] { return !controller().active(); }, 5s));
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 1; }, 5s));
}

TEST_F(MusicPlayerViewsTest, TheRecordLookShowsTheDeckWhoseRingSeeksAndWhoseRecordPauses) {
    ASSERT_NO_FATAL_FAILURE(openSong(u"Third"_s));
    QQuickItem* deck = item(u"recordDeck"_s);
    ASSERT_TRUE(deck && deck->isVisible());
    EXPECT_FALSE(item(u"seekBar"_s)->isVisible()) << "the ring is the record's seek bar";
    EXPECT_TRUE(item(u"musicBackdrop"_s));
    EXPECT_EQ(deck->property("songId").toString(), controller().currentItem().id());
    EXPECT_TRUE(deck->property("playing").toBool());
    EXPECT_TRUE(deck->property("canSeek").toBool());
    const double side = deck->width();
    ASSERT_GT(side, 200);
    // A point on the ring at that clockwise fraction from 12 o'clock.
    const auto onRing = [&](double fraction) {
        const double angle = 2 * M_PI * fraction - M_PI / 2;
        const double r = side / 2 - 14;
        return deck->mapToScene(
            QPointF(side / 2 + r * std::cos(angle), side / 2 + r * std::sin(angle)));
    };

    // A tap at 6 o'clock: half way through the 31 s song; the ring shows it.
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, onRing(0.5).toPoint());
    ASSERT_TRUE(waitUntil(
        [&] { return controller().position() > 14s && controller().position() < 19s; }, 5s))
        << controller().position().count();
    EXPECT_TRUE(controller().playing()) << "a tap on the ring seeks and does not pause";
    EXPECT_NEAR(deck->property("progress").toDouble(), 0.5, 0.1);

    // A drag round the ring from 3 o'clock to 9 o'clock shows the drag in the time text and on
    // the ring, and seeks where it is let go.
    QTest::mousePress(view_.get(), Qt::LeftButton, {}, onRing(0.25).toPoint());
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(view_.get(), onRing(0.25 + 0.05 * step).toPoint(), 16);
    }
    ASSERT_TRUE(screen()->dragging());
    EXPECT_NEAR(screen()->dragFraction(), 0.75, 0.02);
    EXPECT_NEAR(deck->property("progress").toDouble(), 0.75, 0.02);
    const QString dragged = item(u"timeText"_s)->property("text").toString();
    const QString draggedTime = MusicPlayerScreenState::timeText(
        double(controller().duration().count()) * screen()->dragFraction());
    EXPECT_TRUE(dragged.contains(draggedTime)) << dragged.toStdString();
    QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, onRing(0.75).toPoint());
    EXPECT_FALSE(screen()->dragging());
    ASSERT_TRUE(waitUntil(
        [&] { return controller().position() > 21s && controller().position() < 26s; }, 5s))
        << controller().position().count();

    // A tap on the record pauses, and the deck knows.
    click(deck);
    ASSERT_TRUE(waitUntil([&] { return !controller().playing(); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return !deck->property("playing").toBool(); }));
}

TEST_F(MusicPlayerViewsTest, EachLookShowsItsDeckAndTheSeekBarWhereItBelongs) {
    ASSERT_NO_FATAL_FAILURE(openSong(u"First"_s));
    struct LookCase {
        int choice; // the row of the look sheet
        const char16_t* look;
        const char16_t* deck;
        bool seekBar;
    };
    // The songs have no art, so the full look keeps the ordinary backdrop and an empty deck.
    const LookCase cases[] = {
        {1, u"cover", u"coverDeck", true},
        {2, u"full", u"fullDeck", true},
        {0, u"record", u"recordDeck", false},
    };
    for (const LookCase& look : cases) {
        SCOPED_TRACE(QString::fromUtf16(look.look).toStdString());
        ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicMore"_s));
        ASSERT_NO_FATAL_FAILURE(clickNamed(u"menuLook"_s));
        ASSERT_NO_FATAL_FAILURE(clickNamed(u"choice"_s + QString::number(look.choice)));
        ASSERT_TRUE(waitUntil([&] { return PlayerPrefs::nowPlaying == look.look; }, 5s));
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem* deck = item(QString::fromUtf16(look.deck));
            return deck && deck->isVisible();
        })) << "no "
            << QString::fromUtf16(look.deck).toStdString();
        for (const char16_t* other : {u"coverDeck", u"fullDeck", u"recordDeck"}) {
            if (std::u16string_view(other) != look.deck) {
                EXPECT_TRUE(waitUntil([&] { return item(QString::fromUtf16(other)) == nullptr; }))
                    << QString::fromUtf16(other).toStdString();
            }
        }
        EXPECT_EQ(item(u"seekBar"_s)->isVisible(), look.seekBar);
        EXPECT_TRUE(item(u"musicBackdrop"_s));
        EXPECT_FALSE(item(u"fullBackdrop"_s));
        QTest::qWait(400);
    }

    // The cover plays and pauses by a tap, like the record.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicMore"_s));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"menuLook"_s));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"choice1"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"coverDeck"_s) != nullptr; }));
    QTest::qWait(400);
    click(item(u"coverDeck"_s));
    ASSERT_TRUE(waitUntil([&] { return !controller().playing(); }, 5s));
}

TEST_F(MusicPlayerViewsTest, TheLyricsPaneFollowsTheSyncedLinesOfTheSongsLrcFile) {
    // Synced lines every two seconds beside the 31 s song.
    const QStringList words{u"Leaves come down"_s,
                            u"over the quiet street"_s,
                            u"every one a letter"_s,
                            u"nobody will read"_s,
                            u""_s,
                            u"Second time around"_s,
                            u"the wind knows the tune"_s,
                            u"hums it to the lamps"_s,
                            u"long after noon"_s,
                            u"Leaves come down"_s,
                            u"and I let them stay"_s,
                            u"gold on the window"_s,
                            u"till the end of the day"_s,
                            u"Till the end of the day"_s};
    QString lrc = u"[ti:Second]\n[ar:Ann]\n"_s;
    for (qsizetype i = 0; i < words.size(); ++i) {
        lrc += u"[00:%1.00]%2\n"_s.arg(2 * i, 2, 10, QChar(u'0')).arg(words.at(i));
    }
    QFile file(song(u"Leaves/02.lrc"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lrc.toUtf8());
    file.close();

    ASSERT_NO_FATAL_FAILURE(openSong(u"Second"_s));
    view_->resize(460, 780);
    ASSERT_TRUE(waitUntil([&] { return item(u"tallLayout"_s) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !controller().lyricsLoading(); }, 5s));
    ASSERT_TRUE(controller().lyrics().has_value());
    EXPECT_TRUE(controller().lyrics()->synced());
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"lyrics"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"lyricsPane"_s) != nullptr; }));
    QQuickItem* pane = item(u"lyricsPane"_s);
    auto* lyricsState = pane->findChild<QObject*>(u"lyricsState"_s);
    ASSERT_TRUE(lyricsState);
    const auto current = [&] { return lyricsState->property("currentIndex").toInt(); };

    // The current line moves on with the song and comes to the middle of the pane.
    ASSERT_TRUE(waitUntil([&] { return current() >= 1; }, 5s));
    const int first = current();
    ASSERT_TRUE(waitUntil([&] { return current() > first; }, 5s)) << first;
    QQuickItem* lines = item(u"lyricsLines"_s);
    ASSERT_TRUE(lines);
    const double middle = centre(lines).y();
    EXPECT_TRUE(waitUntil(
        [&] {
            QQuickItem* line = item(u"lyricsLine:"_s + QString::number(current()));
            return line && std::abs(centre(line).y() - middle) < 24;
        },
        3s))
        << current();
    // The line is drawn with its words.
    QQuickItem* line = item(u"lyricsLine:"_s + QString::number(current()));
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->property("text").toString().isEmpty());
    EXPECT_GT(line->property("contentWidth").toDouble(), 20);
    EXPECT_TRUE(item(u"lyricsTiming"_s)->isVisible());
    QTest::mouseMove(view_.get(), QPoint(view_->width() - 8, view_->height() / 2));
    snap(u"music-lyrics"_s);
}

TEST_F(MusicPlayerViewsTest, TheQueueSheetMovesARowByItsHandleAndRemovesTheSwipedOne) {
    ASSERT_NO_FATAL_FAILURE(openSong(u"First"_s));
    const QStringList start = queueTitles();
    ASSERT_GE(start.size(), 5);
    if (controller().index() != 0) {
        controller().jumpTo(0);
        ASSERT_TRUE(
            waitUntil([&] { return controller().index() == 0 && !controller().loading(); }));
    }
    const QString first = titleOfCurrent();

    ASSERT_NO_FATAL_FAILURE(clickNamed(u"queue"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"queueRow2"_s) != nullptr; }));
    QTest::qWait(400);
    QQuickItem* header = item(u"queueHeader"_s);
    ASSERT_TRUE(header);
    // The first song plays: the list starts at its top, the header showing.
    EXPECT_GE(header->mapToScene(QPointF(0, 0)).y(),
              item(u"musicQueueSheet"_s)->mapToScene(QPointF(0, 0)).y() - 1);
    snap(u"music-queue-sheet"_s);

    // The first row's handle, dragged to below the third row: it plays on, now third.
    QQuickItem* handle = testing_support::findItem(item(u"queueRow0"_s), u"queueHandle"_s);
    ASSERT_TRUE(handle);
    const QPointF from = centre(handle);
    drag(from, from + QPointF(0, 2.6 * 68), 16);
    QStringList moved = start;
    moved.move(0, 2);
    ASSERT_TRUE(waitUntil([&] { return queueTitles() == moved; }, 3s))
        << queueTitles().join(u',').toStdString();
    EXPECT_EQ(controller().index(), 2);
    EXPECT_EQ(titleOfCurrent(), first);

    // The last row swiped sideways goes, and only it.
    settle();
    const int last = int(moved.size()) - 1;
    QQuickItem* row = item(u"queueRow"_s + QString::number(last));
    ASSERT_TRUE(row);
    const QPointF left = row->mapToScene(QPointF(row->width() * 0.2, row->height() / 2));
    drag(left, left + QPointF(row->width() * 0.7, 0), 16);
    moved.removeAt(last);
    ASSERT_TRUE(waitUntil([&] { return queueTitles() == moved; }, 3s))
        << queueTitles().join(u',').toStdString();
}

TEST_F(MusicPlayerViewsTest, MusicStoppingClosesTheOpenSheetAndTheScreen) {
    ASSERT_NO_FATAL_FAILURE(openSong(u"Lone"_s));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"queue"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"musicQueueSheet"_s) != nullptr; }));
    QTest::qWait(300);
    // Music stops from elsewhere (a video taking the player over, say).
    controller().stop(true);
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 1; }, 5s));
    ASSERT_TRUE(waitUntil([&] { return item(u"musicQueueSheet"_s) == nullptr; }, 5s));
    // The page goes once its closing transition ends.
    EXPECT_TRUE(waitUntil(
        [&] {
            QQuickItem* page = item(u"musicPlayerScreen"_s);
            return page == nullptr || !page->isVisible();
        },
        5s));
}

TEST_F(MusicPlayerViewsTest, TheSleepSheetAndTheEqualiserReachTheController) {
    ASSERT_NO_FATAL_FAILURE(openSong(u"Third"_s));

    ASSERT_NO_FATAL_FAILURE(clickNamed(u"sleep"_s));
    snap(u"music-sleep-sheet"_s);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"sleep15"_s));
    ASSERT_TRUE(waitUntil([&] { return controller().sleepAt().has_value(); }));
    EXPECT_FALSE(controller().sleepAtEnd());
    QTest::qWait(400);

    // Opened again it tells the minutes left; "Other…" asks for the minutes.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"sleep"_s));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* left = item(u"sleepRemaining"_s);
        return left && left->property("text").toString() == u"15 min left"_s;
    }));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"sleepOther"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"minutesField"_s) != nullptr; }));
    QTest::qWait(300);
    for (const char c : {'5', 'x', '0'}) { // the field keeps digits only
        QTest::keyClick(view_.get(), c);
    }
    EXPECT_EQ(item(u"minutesField"_s)->property("text").toString(), u"50");
    snap(u"music-minutes-dialog"_s);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"minutesOk"_s));
    ASSERT_TRUE(waitUntil([&] {
        const auto left = controller().sleepRemaining();
        return left && *left > 49min && *left <= 50min;
    })) << (controller().sleepRemaining() ? controller().sleepRemaining()->count() : -1);
    QTest::qWait(400);

    // "When this song ends" clears the countdown.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"sleep"_s));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"sleepAtEnd"_s));
    ASSERT_TRUE(waitUntil([&] { return controller().sleepAtEnd(); }));
    EXPECT_FALSE(controller().sleepAt().has_value());
    QTest::qWait(400);

    // The equaliser: a preset chip puts its filter into libmpv's "af"; "Custom" the bands'.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"equalizer"_s));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"eqChip1"_s));
    ASSERT_TRUE(waitUntil([&] { return controller().eqPreset() == EqPreset::bass; }, 5s));
    const QString bass = mpvText("af");
    EXPECT_FALSE(bass.isEmpty());
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"eqCustom"_s));
    ASSERT_TRUE(waitUntil([&] { return controller().customEq(); }, 5s));
    EXPECT_NE(mpvText("af"), bass);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* bands = item(u"eqBands"_s);
        return bands && bands->isVisible();
    }));
    snap(u"music-eq-sheet"_s);
}

} // namespace
} // namespace music_test
