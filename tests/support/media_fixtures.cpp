/*
 * Puts together ffmpeg argument lists and runs the command synchronously, so a caller blocks until
 * the file is written or the run fails. Most makers only choose inputs and output options and
 * leave the run to make(); taggedCopies() starts ffmpeg itself because it has many outputs, and
 * textFile() needs no ffmpeg. The folder is the only state and nothing is cached, so a name used
 * again overwrites the earlier file.
 */
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace testing_support {

MediaFixtures::MediaFixtures(QString folder) : folder_(std::move(folder)) {
    QDir().mkpath(folder_);
}

QString MediaFixtures::make(const QString& fileName, const QStringList& arguments) const {
    const QString path = QDir(folder_).filePath(fileName);
    QProcess ffmpeg;
    // ffmpeg must not wait for a person: -nostdin stops it reading input and -y overwrites without
    // asking. The error log level keeps the captured output to what is worth printing on failure.
    QStringList all{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                    QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")};
    // ffmpeg applies options to the file named after them, so the path comes last and the caller's
    // trailing options become output options.
    all << arguments << path;
    ffmpeg.start(QStringLiteral("ffmpeg"), all);
    // The wait also fails when ffmpeg cannot be started or runs past two minutes. The exit status
    // is checked before the exit code, which means nothing after a crash.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed for %s: %s\n", qPrintable(fileName),
                     ffmpeg.readAllStandardError().constData());
        return {};
    }
    return path;
}

QString MediaFixtures::wav(const QString& fileName, int sampleRate, qint64 samples) const {
    // anullsrc never ends by itself; atrim cuts it by sample count, which avoids rounding a
    // duration. A rate of 8000 with 12000 samples gives 1.5 s.
    return make(fileName,
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("anullsrc=r=%1:cl=mono").arg(sampleRate), QStringLiteral("-af"),
                 QStringLiteral("atrim=end_sample=%1").arg(samples), QStringLiteral("-c:a"),
                 QStringLiteral("pcm_s16le")});
}

QString MediaFixtures::videoClip(const QString& fileName, QSize size, double seconds,
                                 const QStringList& extraOptions) const {
    QStringList arguments{QStringLiteral("-f"),
                          QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(seconds),
                          QStringLiteral("-c:v"),
                          QStringLiteral("libx264"),
                          QStringLiteral("-preset"),
                          QStringLiteral("ultrafast"),
                          QStringLiteral("-pix_fmt"),
                          QStringLiteral("yuv420p")};
    // The extra options follow the defaults, so a repeated one such as -preset overrides the value
    // above.
    arguments << extraOptions;
    return make(fileName, arguments);
}

QString MediaFixtures::taggedMp3(const QString& fileName, const QStringList& tags, int id3Version,
                                 double seconds) const {
    QStringList arguments{QStringLiteral("-f"),
                          QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                          QStringLiteral("-c:a"),
                          QStringLiteral("libmp3lame"),
                          QStringLiteral("-id3v2_version"),
                          QString::number(id3Version)};
    // Each tag becomes two arguments, "-metadata" and "title=A b". No shell is involved, so spaces
    // need no quotes.
    for (const QString& tag : tags) {
        arguments << QStringLiteral("-metadata") << tag;
    }
    return make(fileName, arguments);
}

QString MediaFixtures::silentMp3(const QString& fileName, double seconds) const {
    // The source is endless, so -t after the input sets the length of the output.
    return make(fileName,
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("anullsrc=r=8000:cl=mono"), QStringLiteral("-t"),
                 QString::number(seconds), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                 QStringLiteral("-b:a"), QStringLiteral("8k")});
}

QStringList MediaFixtures::taggedCopies(const QString& source,
                                        const QList<TaggedCopy>& copies) const {
    // This bypasses make(), so the common flags are repeated here. The source is named once and
    // serves as the input of all the copies.
    QStringList arguments{QStringLiteral("-hide_banner"),
                          QStringLiteral("-nostdin"),
                          QStringLiteral("-loglevel"),
                          QStringLiteral("error"),
                          QStringLiteral("-y"),
                          QStringLiteral("-i"),
                          source};
    QStringList paths;
    for (const TaggedCopy& copy : copies) {
        const QString path = QDir(folder_).filePath(copy.fileName);
        // ffmpeg does not create missing folders, so a name such as "a/b.mp3" needs "a" made
        // first.
        QDir().mkpath(QFileInfo(path).path());
        // Output options hold for one output only, so each copy repeats the whole group before its
        // path. Mapping metadata from -1 drops the source's tags, leaving those added below.
        arguments << QStringLiteral("-map") << QStringLiteral("0") << QStringLiteral("-c")
                  << QStringLiteral("copy") << QStringLiteral("-map_metadata")
                  << QStringLiteral("-1");
        for (const QString& tag : copy.tags) {
            arguments << QStringLiteral("-metadata") << tag;
        }
        arguments << path;
        paths.append(path);
    }
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    // The five minutes cover the whole batch. One failed output empties the whole result, even if
    // other copies were already written.
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed to copy %s: %s\n", qPrintable(source),
                     ffmpeg.readAllStandardError().constData());
        return {};
    }
    return paths;
}

QString MediaFixtures::coveredMp3(const QString& fileName, const QString& audio,
                                  const QString& picture, const QStringList& extraOptions) const {
    // Input 0 is the audio and input 1 the picture. Mapping "0:a" takes sound alone, so a cover
    // already in the audio file is not carried over.
    QStringList arguments{QStringLiteral("-i"),
                          audio,
                          QStringLiteral("-i"),
                          picture,
                          QStringLiteral("-map"),
                          QStringLiteral("0:a"),
                          QStringLiteral("-map"),
                          QStringLiteral("1:v"),
                          QStringLiteral("-c:a"),
                          QStringLiteral("copy"),
                          QStringLiteral("-c:v"),
                          QStringLiteral("mjpeg"),
                          QStringLiteral("-disposition:v"),
                          QStringLiteral("attached_pic")};
    // The tag version comes after the extra options, so it stays 3 even if they name another.
    arguments << extraOptions << QStringLiteral("-id3v2_version") << QStringLiteral("3");
    return make(fileName, arguments);
}

QString MediaFixtures::textFile(const QString& fileName, const QByteArray& content) const {
    const QString path = QDir(folder_).filePath(fileName);
    QFile file(path);
    // A write shorter than the content counts as a failure, just like a file that cannot be
    // opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        return {};
    }
    return path;
}

} // namespace testing_support
