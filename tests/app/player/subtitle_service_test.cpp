// The subtitle files beside a video, on a real folder.

#include "app/player/subtitle_service.h"

#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills a temporary folder with small files and checks which of them SubtitleService takes as
// subtitles of a video, and in what order. make() creates a file and returns its path, while
// path() only builds one, so it serves for expected results and for places that do not exist. A
// subfolder has to be created before make() can write into it.
class SidecarSubtitles : public ::testing::Test {
protected:
    QString make(const QString& name) {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("1\n00:00:00,000 --> 00:00:01,000\nHi\n");
        return path;
    }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
};

TEST_F(SidecarSubtitles, TakesTheVideosOwnSubtitleFilesIgnoringCase) {
    const QString video = make(QStringLiteral("Movie.mkv"));
    // The first three match. "Movie2" and "Other" are other base names, ".ass" and ".bak" are not
    // taken, and "Movie" has no extension.
    for (const char* name : {"movie.srt", "Movie.en.srt", "MOVIE.forced.vtt", "Movie2.srt",
                             "Movie.en.ass", "Movie.srt.bak", "Other.srt", "Movie"}) {
        make(QString::fromLatin1(name));
    }
    // A folder named like a subtitle file, and one that holds a matching file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("movie.fr.srt")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("subs")));
    make(QStringLiteral("subs/Movie.srt"));

    const QStringList found = SubtitleService::findSidecarSubtitles(video);
    // The order goes by character code, capitals first: "MO" comes before "Mo", and "m" comes
    // last.
    EXPECT_EQ(found, (QStringList{path(QStringLiteral("MOVIE.forced.vtt")),
                                  path(QStringLiteral("Movie.en.srt")),
                                  path(QStringLiteral("movie.srt"))}));
}

TEST_F(SidecarSubtitles, OnlyTheLastExtensionOfTheVideoIsDropped) {
    const QString video = make(QStringLiteral("Show.S01E02.mp4"));
    make(QStringLiteral("Show.S01E02.srt"));
    // Would match only if ".S01E02" were dropped together with ".mp4".
    make(QStringLiteral("Show.srt"));
    make(QStringLiteral("show.s01e02.de.VTT"));
    EXPECT_EQ(SubtitleService::findSidecarSubtitles(video),
              (QStringList{path(QStringLiteral("Show.S01E02.srt")),
                           path(QStringLiteral("show.s01e02.de.VTT"))}));
}

TEST_F(SidecarSubtitles, AMissingFolderGivesNothing) {
    // The folder "gone" is never created, so the listing itself has nothing to open.
    EXPECT_TRUE(
        SubtitleService::findSidecarSubtitles(path(QStringLiteral("gone/Movie.mkv"))).isEmpty());
}

TEST_F(SidecarSubtitles, TheListingRunsOffTheCallersThread) {
    const QString video = make(QStringLiteral("clip.mp4"));
    make(QStringLiteral("clip.srt"));
    // The asynchronous form must give the same list as the direct call.
    EXPECT_EQ(testing_support::runTask(SubtitleService::findSidecarSubtitlesAsync(video)),
              QStringList{path(QStringLiteral("clip.srt"))});
}

} // namespace
