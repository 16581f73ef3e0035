// The validity rules of the spectrum byte form, and what a valid spectrum reads.

#include "app/library/audio_spectrum.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A header of the frame duration and band count, then `frameBytes` level bytes 0, 1, 2...
QByteArray spectrumBytes(quint32 frameMicros, int bands, int frameBytes) {
    QByteArray bytes;
    bytes.append(static_cast<char>((frameMicros >> 24) & 0xFF));
    bytes.append(static_cast<char>((frameMicros >> 16) & 0xFF));
    bytes.append(static_cast<char>((frameMicros >> 8) & 0xFF));
    bytes.append(static_cast<char>(frameMicros & 0xFF));
    bytes.append(static_cast<char>(bands));
    for (int i = 0; i < frameBytes; ++i) {
        bytes.append(static_cast<char>(i & 0xFF));
    }
    return bytes;
}

struct ParseCase {
    const char* name;
    QByteArray bytes;
    // None when the bytes must be refused.
    std::optional<int> bands;
    quint32 frameMicros = 0;
    qsizetype frames = 0;
};

class AudioSpectrumParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AudioSpectrumParse, AcceptsOnlyAHeaderWithOneWholeFrameAtLeast) {
    const ParseCase& c = GetParam();
    const auto spectrum = AudioSpectrum::parse(c.bytes);
    ASSERT_EQ(spectrum.has_value(), c.bands.has_value());
    if (!spectrum) {
        return;
    }
    EXPECT_EQ(spectrum->bands(), *c.bands);
    EXPECT_EQ(spectrum->frameMicros(), c.frameMicros);
    EXPECT_EQ(spectrum->frameCount(), c.frames);
    EXPECT_EQ(spectrum->data().size(), c.bytes.size() - 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSpectrumParse,
    ::testing::Values(
        ParseCase{"Empty", QByteArray(), std::nullopt},
        ParseCase{"FourBytes", spectrumBytes(1000, 2, 0).left(4), std::nullopt},
        ParseCase{"ZeroFrameDuration", spectrumBytes(0, 2, 4), std::nullopt},
        ParseCase{"ZeroBands", spectrumBytes(1000, 0, 4), std::nullopt},
        ParseCase{"HeaderOnly", spectrumBytes(1000, 1, 0), std::nullopt},
        ParseCase{"OneByteShortOfAFrame", spectrumBytes(1000, 16, 15), std::nullopt},
        ParseCase{"ExactlyOneFrame", spectrumBytes(1000, 16, 16), 16, 1000, 1},
        ParseCase{"OneBandOneFrame", spectrumBytes(1, 1, 1), 1, 1, 1},
        ParseCase{"IncompleteLastFrameIsNoFrame", spectrumBytes(20000, 4, 11), 4, 20000, 2},
        ParseCase{"MostBands", spectrumBytes(50000, 255, 510), 255, 50000, 2},
        ParseCase{"LargestDurationIsUnsigned", spectrumBytes(0xFFFFFFFFu, 2, 2), 2, 0xFFFFFFFFu, 1},
        ParseCase{"HighBitDurationIsNotNegative", spectrumBytes(0x80000000u, 1, 3), 1, 0x80000000u,
                  3}),
    testing_support::CaseName{});

TEST(AudioSpectrum, ReadsTheFramesFromTheGivenBytesWithoutACopy) {
    const QByteArray bytes = spectrumBytes(40000, 3, 6);
    const auto spectrum = AudioSpectrum::parse(bytes);
    ASSERT_TRUE(spectrum);
    EXPECT_EQ(spectrum->data().data(), bytes.constData() + 5);
    EXPECT_EQ(spectrum->data(), QByteArrayView(bytes).sliced(5));
    // Band 0 first in each frame: the second frame's band 0 is the fourth level byte.
    EXPECT_EQ(static_cast<unsigned char>(spectrum->data()[3]), 3);
}

TEST(AudioSpectrum, StaysValidAfterTheCallerDroppedItsBytes) {
    std::optional<AudioSpectrum> spectrum;
    {
        QByteArray bytes = spectrumBytes(1000, 2, 4);
        spectrum = AudioSpectrum::parse(bytes);
    }
    ASSERT_TRUE(spectrum);
    EXPECT_EQ(static_cast<unsigned char>(spectrum->data()[3]), 3);
}

} // namespace
