// The spectrum cache: a stored spectrum is found again for the same file, missed once the file
// changed; what is not a spectrum is never answered; the oldest entries go past the cap.

#include "host/platform/spectrum_cache.h"

#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using testing_support::MediaFixtures;

const QByteArray kSpectrum = QByteArray::fromHex("00009c40"
                                                 "02"
                                                 "1020"
                                                 "3040");

TEST(SpectrumCache, FindsWhatWasStoredForTheFileAsItIs) {
    QTemporaryDir folder;
    const MediaFixtures make(folder.path());
    const QString song = make.textFile(u"a.mp3"_qs, "first");
    const QString other = make.textFile(u"b.mp3"_qs, "first");
    const SpectrumCache cache(folder.filePath(u"cache/spectra"_qs));

    EXPECT_EQ(cache.find(song), std::nullopt);
    ASSERT_TRUE(cache.store(song, kSpectrum));
    EXPECT_EQ(cache.find(song), kSpectrum);
    EXPECT_EQ(cache.find(other), std::nullopt) << "another path with the same content";
    EXPECT_EQ(QFile::permissions(cache.folder()) &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    make.textFile(u"a.mp3"_qs, "second, longer");
    EXPECT_EQ(cache.find(song), std::nullopt) << "the file changed";
    EXPECT_FALSE(cache.store(folder.filePath(u"gone.mp3"_qs), kSpectrum));
}

TEST(SpectrumCache, AnEntryThatIsNoSpectrumIsNotAnswered) {
    QTemporaryDir folder;
    const QString song = MediaFixtures(folder.path()).textFile(u"a.mp3"_qs, "x");
    const SpectrumCache cache(folder.filePath(u"spectra"_qs));
    for (const QByteArray& bad : {QByteArray("\0\0\0\0\x02\x01\x02", 7), QByteArray("abc")}) {
        ASSERT_TRUE(cache.store(song, bad));
        EXPECT_EQ(cache.find(song), std::nullopt);
    }
}

TEST(SpectrumCache, TheLeastRecentlyUsedEntriesGoPastTheCap) {
    QTemporaryDir folder;
    const MediaFixtures make(folder.path());
    const SpectrumCache cache(folder.filePath(u"spectra"_qs), 3);
    QStringList songs;
    for (int i = 0; i < 5; ++i) {
        songs << make.textFile(QString::number(i), "x");
        ASSERT_TRUE(cache.store(songs.last(), kSpectrum));
        // Modification times of the entries a few milliseconds apart, and the first one used.
        QThread::msleep(20);
        ASSERT_TRUE(cache.find(songs.first()));
    }
    EXPECT_EQ(QDir(cache.folder()).entryList(QDir::Files).size(), 3);
    for (const int kept : {0, 3, 4}) {
        EXPECT_TRUE(cache.find(songs[kept])) << kept;
    }
}

} // namespace
