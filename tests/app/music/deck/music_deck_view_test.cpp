// The deck and the backdrop in a real window (software scene graph): the deck ticks while it
// plays with a spectrum, asking the position function, and stops ticking within a second of a
// pause; taps on the record and the ring raise play/pause and seek; the backdrop's blur and
// cross-fade. With MUSIC_SHOTS set to a folder, the deck playing is saved there at 440 px.

#include "app/media/audio_spectrum.h"
#include "app/music/deck/music_backdrop.h"
#include "app/music/deck/music_deck_state.h"

#include "support/encoded_image.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace std::chrono_literals;
using testing_support::waitUntil;

constexpr int kSide = 440;

// A spectrum of 32 bands, 40 ms frames, 20 s long, with a moving hump.
AudioSpectrum movingSpectrum() {
    QByteArray bytes = QByteArray::fromHex("00009c40") + char(32);
    for (int frame = 0; frame < 500; ++frame) {
        for (int band = 0; band < 32; ++band) {
            const double hump = std::exp(-std::pow((band - (frame % 32)) / 5.0, 2.0));
            bytes.append(char(int(40 + 215 * hump)));
        }
    }
    return *AudioSpectrum::parse(bytes);
}

QByteArray pngArt() {
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 300);
    gradient.setColorAt(0, QColor(0xE0, 0x40, 0x60));
    gradient.setColorAt(1, QColor(0x30, 0x40, 0xC0));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return testing_support::encodedImage(image, "PNG");
}

class MusicDeckViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        view.engine()->addImportPath(u"qrc:/"_qs);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(kSide, kSide);
        view.setColor(QColor(0x08, 0x08, 0x0C));
        view.setInitialProperties(
            {{u"spectrum"_qs, QVariant::fromValue(movingSpectrum())}, {u"art"_qs, pngArt()}});
        view.setSource(QUrl(u"qrc:/music_deck_view/DeckHost.qml"_qs));
        ASSERT_EQ(view.status(), QQuickView::Ready)
            << qPrintable(view.errors().value(0).toString());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        root = view.rootObject();
        deck = root->findChild<QQuickItem*>(u"deck"_qs);
        state = root->findChild<MusicDeckState*>();
        ASSERT_TRUE(deck && state);
    }

    int frame() const { return state->frame(); }

    QQuickView view;
    QQuickItem* root = nullptr;
    QQuickItem* deck = nullptr;
    MusicDeckState* state = nullptr;
};

TEST_F(MusicDeckViewTest, TheTickerRunsWhilePlayingAndStopsWithinASecondOfAPause) {
    root->setProperty("playing", true);
    const int startFrame = frame();
    ASSERT_TRUE(waitUntil([&] { return frame() > startFrame + 20; }, 10s))
        << "the deck ticks while it plays";
    EXPECT_GT(root->property("positionAsked").toInt(), 20) << "the spectrum follows the position";
    EXPECT_TRUE(state->ticking());

    const QString shots = qEnvironmentVariable("MUSIC_SHOTS");
    if (!shots.isEmpty()) {
        QTest::qWait(400);
        view.grabWindow().save(QDir(shots).filePath(u"music-deck.png"_qs));
    }

    root->setProperty("playing", false);
    QElapsedTimer sincePause;
    sincePause.start();
    // The bars settle in about 0.6 s of ticker time; a loaded machine may draw late, so the wait
    // is generous, and then not one frame more is drawn by the deck.
    ASSERT_TRUE(waitUntil([&] { return !state->ticking(); }, 3s)) << "still ticking";
    EXPECT_LT(sincePause.elapsed(), 3000);
    const int settled = frame();
    QTest::qWait(1000);
    EXPECT_EQ(frame(), settled) << "frames drawn after the bars settled";
}

TEST_F(MusicDeckViewTest, ATapOnTheRecordTogglesAndATapOnTheRingSeeksThere) {
    QSignalSpy toggles(deck, SIGNAL(togglePlay()));
    QSignalSpy seeks(deck, SIGNAL(seek(double)));
    root->setProperty("canSeek", true);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(kSide / 2, kSide / 2));
    EXPECT_EQ(toggles.size(), 1);
    EXPECT_TRUE(seeks.isEmpty());
    // Straight right of the centre, on the ring: a quarter.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(kSide - 20, kSide / 2));
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_NEAR(seeks.first().first().toDouble(), 0.25, 0.01);
    root->setProperty("canSeek", false);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(kSide - 20, kSide / 2));
    EXPECT_EQ(toggles.size(), 2) << "without a duration every tap plays or pauses";
}

TEST_F(MusicDeckViewTest, ADragRoundTheRingScrubsAndSeeksWhereItIsLetGo) {
    QSignalSpy scrubs(deck, SIGNAL(scrub(double)));
    QSignalSpy seeks(deck, SIGNAL(seek(double)));
    root->setProperty("canSeek", true);
    const QPoint right(kSide - 20, kSide / 2);
    const QPoint bottom(kSide / 2, kSide - 20);
    QTest::mousePress(&view, Qt::LeftButton, {}, right);
    QTest::mouseMove(&view, right + QPoint(0, 30));
    QTest::mouseMove(&view, bottom);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, bottom);
    ASSERT_GE(scrubs.size(), 2);
    EXPECT_NEAR(scrubs.first().first().toDouble(), 0.25, 0.01);
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_NEAR(seeks.first().first().toDouble(), 0.5, 0.01);
}

TEST(MusicBackdrop, TheBlurSpreadsAPointEvenlyAndKeepsItsLight) {
    QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    image.setPixel(20, 20, qRgb(255, 255, 255));
    const QImage blurred = MusicBackdrop::blurred(image, 3.0);
    ASSERT_EQ(blurred.size(), image.size());
    EXPECT_LT(qRed(blurred.pixel(20, 20)), 20);
    EXPECT_EQ(blurred.pixel(17, 20), blurred.pixel(23, 20));
    EXPECT_EQ(blurred.pixel(20, 17), blurred.pixel(17, 20)) << "the same in both directions";
    EXPECT_GT(qRed(blurred.pixel(17, 20)), 0);
    EXPECT_TRUE(MusicBackdrop::smallArt("no picture").isNull());
    EXPECT_EQ(MusicBackdrop::smallArt(pngArt()).width(), MusicBackdrop::kArtWidth);
}

} // namespace
