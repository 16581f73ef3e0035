// The spectrum of real ffmpeg-made audio means what it says: in a two-tone MP3 and in a sine
// sweep, the band that holds the tone's frequency is the loudest in the frames where that tone
// plays; the frames cover the file's length. A file without decodable audio gives nothing.

#include "host/platform/ffmpeg_spectrum.h"
#include "host/platform/spectrum_analyser.h"

#include "app/media/audio_spectrum.h"

#include "support/media_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using testing_support::MediaFixtures;

// Frame k starts k * kFrameSeconds into the file; the tests use this to turn times into frame
// numbers and back.
constexpr double kFrameSeconds = SpectrumAnalyser::kFrameMicros / 1e6;

// The loudest band of frame k.
int loudestBand(const AudioSpectrum& spectrum, qsizetype k) {
    // The levels lie frame after frame, one byte per band, so band b of frame k is at k * bands +
    // b. The caller must keep k below the frame count.
    const QByteArrayView data = spectrum.data();
    int best = 0;
    for (int b = 1; b < spectrum.bands(); ++b) {
        // Plain char may be signed, and a level above 127 would then compare as negative; hence
        // the casts. The strict comparison keeps the lowest band on a tie, so a silent frame
        // answers 0.
        if (quint8(data[k * spectrum.bands() + b]) > quint8(data[k * spectrum.bands() + best])) {
            best = b;
        }
    }
    return best;
}

class FfmpegSpectrumTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        const MediaFixtures make(folder->path());
        // 300 Hz for two seconds, then 3 kHz for two.
        twoTones =
            make.make(u"two.mp3"_qs,
                      {u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                       u"sine=frequency=300:sample_rate=44100:duration=2"_qs, u"-f"_qs, u"lavfi"_qs,
                       u"-i"_qs, u"sine=frequency=3000:sample_rate=44100:duration=2"_qs,
                       u"-filter_complex"_qs, u"concat=n=2:v=0:a=1"_qs, u"-ac"_qs, u"2"_qs,
                       u"-c:a"_qs, u"libmp3lame"_qs, u"-b:a"_qs, u"128k"_qs});
        // An exponential sweep from 100 Hz to 8 kHz over six seconds, 48 kHz stereo WAV.
        sweep =
            make.make(u"sweep.wav"_qs, {u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                                        u"aevalsrc=0.5*sin(2*PI*100*6/log(80)*(exp(log(80)*t/6)-1))"
                                        u":s=48000:d=6"_qs,
                                        u"-ac"_qs, u"2"_qs});
        noAudio = make.videoClip(u"silent.mp4"_qs, QSize(64, 48), 0.5);
        // Twenty bytes that start with the ID3 mark of a tagged MP3 but hold no audio frame, so a
        // look at the name or the first bytes is not enough to refuse it.
        notAudio = make.textFile(u"broken.mp3"_qs, QByteArray("ID3 this is no audio", 20));
    }
    static void TearDownTestSuite() { folder.reset(); }

    // Takes the computed bytes through the parser, so the tests also check that the two agree on
    // the format. The optional is empty when the parser does not accept the bytes.
    static std::optional<AudioSpectrum> spectrumOf(const QString& path) {
        return AudioSpectrum::parse(FfmpegSpectrum::compute(path, {}));
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString twoTones;
    static inline QString sweep;
    static inline QString noAudio;
    static inline QString notAudio;
};

TEST_F(FfmpegSpectrumTest, TheBandOfEachToneIsTheLoudestWhileItPlays) {
    ASSERT_FALSE(twoTones.isEmpty());
    const auto spectrum = spectrumOf(twoTones);
    ASSERT_TRUE(spectrum.has_value());
    EXPECT_EQ(spectrum->bands(), SpectrumAnalyser::kBands);
    EXPECT_EQ(spectrum->frameMicros(), SpectrumAnalyser::kFrameMicros);
    // MP3 coding pads the audio, so the count may be up to three frames off.
    EXPECT_NEAR(double(spectrum->frameCount()), 4.0 / kFrameSeconds, 3.0);
    // If both tones fell into one band, the loop below could not tell whether the spectrum follows
    // the change.
    ASSERT_NE(SpectrumAnalyser::bandOf(300), SpectrumAnalyser::bandOf(3000));
    struct Stretch {
        double from, to, hertz;
    };
    // Both stretches keep 0.15 s away from the start, the change at 2 s and the end. A window
    // reaching across the change would hold both tones, and the loudest band would be undecided.
    for (const Stretch& stretch : {Stretch{0.15, 1.85, 300}, Stretch{2.15, 3.85, 3000}}) {
        for (qsizetype k = qsizetype(stretch.from / kFrameSeconds);
             k <= qsizetype(stretch.to / kFrameSeconds); ++k) {
            ASSERT_EQ(loudestBand(*spectrum, k), SpectrumAnalyser::bandOf(stretch.hertz))
                << "frame " << k << " of the " << stretch.hertz << " Hz tone";
        }
    }
    // The tone's band stands well above the quiet ones.
    const int band = SpectrumAnalyser::bandOf(300);
    // One second lies in the middle of the 300 Hz tone. 5 kHz belongs to neither tone, so its band
    // shows how much leaks across.
    EXPECT_GT(spectrum->levelAt(std::chrono::seconds(1), band), 0.5);
    EXPECT_LT(spectrum->levelAt(std::chrono::seconds(1), SpectrumAnalyser::bandOf(5000)), 0.2);
}

TEST_F(FfmpegSpectrumTest, TheLoudestBandFollowsASweep) {
    ASSERT_FALSE(sweep.isEmpty());
    const auto spectrum = spectrumOf(sweep);
    ASSERT_TRUE(spectrum.has_value());
    EXPECT_NEAR(double(spectrum->frameCount()), 6.0 / kFrameSeconds, 2.0);
    int previous = 0;
    for (qsizetype k = qsizetype(0.2 / kFrameSeconds); k <= qsizetype(5.8 / kFrameSeconds); ++k) {
        // The derivative of the sweep's phase gives its frequency: 100 * 80^(t/6) Hz, that is 100
        // Hz at the start, about 894 Hz after three seconds and 8 kHz at six.
        const double hertz = 100.0 * std::pow(80.0, k * kFrameSeconds / 6.0);
        const int band = loudestBand(*spectrum, k);
        // The window spans 93 ms, over which the sweep rises by about 7 %.
        EXPECT_LE(SpectrumAnalyser::bandLowHz(band), hertz * 1.05) << "frame " << k;
        // The low edge of the next band is the upper edge of this one, so the two checks together
        // say that the band holds the frequency, give or take 5 %.
        EXPECT_GT(SpectrumAnalyser::bandLowHz(band + 1), hertz * 0.95) << "frame " << k;
        // The sweep only rises, so the band may stay for several frames but must not fall back.
        EXPECT_GE(band, previous) << "frame " << k;
        previous = band;
    }
    // The last frame looked at lies at about 5.8 s, where the sweep has reached some 6.9 kHz.
    EXPECT_EQ(previous, SpectrumAnalyser::bandOf(100.0 * std::pow(80.0, 5.8 / 6.0)));
}

TEST_F(FfmpegSpectrumTest, AFileWithoutDecodableAudioGivesNothing) {
    ASSERT_FALSE(noAudio.isEmpty());
    // Four ways to have no audio: a clip made as video only, a broken file, a path that leads
    // nowhere and a folder.
    for (const QString& path :
         {noAudio, notAudio, folder->filePath(u"missing.mp3"_qs), folder->path()}) {
        EXPECT_TRUE(FfmpegSpectrum::compute(path, {}).isEmpty()) << path.toStdString();
    }
}

TEST(SpectrumAnalyser, FramesStopAtTheCapAndEveryStartedFrameIsMade) {
    SpectrumAnalyser analyser;
    EXPECT_TRUE(analyser.finish().isEmpty()) << "no sample, no spectrum";
    // Three whole hops and one sample more: that single sample starts a fourth frame, so four are
    // expected and not three.
    const std::vector<float> silence(SpectrumAnalyser::kHop * 3 + 1, 0.0F);
    SpectrumAnalyser short_;
    short_.push(silence.data(), int(silence.size()));
    const auto four = AudioSpectrum::parse(short_.finish());
    ASSERT_TRUE(four.has_value());
    EXPECT_EQ(four->frameCount(), 4);
    EXPECT_EQ(four->levelAt(std::chrono::microseconds(0), 0), 0.0) << "silence is the floor";

    // The cap is ten frames and a chunk holds seven hops, so the cap falls inside the second chunk
    // and not on its edge.
    SpectrumAnalyser capped(10);
    const std::vector<float> chunk(SpectrumAnalyser::kHop * 7, 0.0F);
    while (capped.wantsMore()) {
        capped.push(chunk.data(), int(chunk.size()));
    }
    // One more push after the analyser has said it wants nothing; it must not add frames.
    capped.push(chunk.data(), int(chunk.size()));
    // One byte per band and frame follows the header, so the size alone proves that exactly ten
    // frames were kept.
    EXPECT_EQ(capped.finish().size(), AudioSpectrum::kHeaderSize + 10 * SpectrumAnalyser::kBands);
}

} // namespace
