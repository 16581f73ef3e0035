/*
 * Makes each named file at its first request and returns the same path afterwards, so the tests of
 * one process share the encoding work. The clip makers join generated inputs and codec options
 * into one list for make(), which runs ffmpeg through m_maker and records successes in m_made.
 * Files written without ffmpeg use the same map. The file name is the key, so a length that
 * changes the content has to be part of the name.
 */
#include "tests/support/player_media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace testing_support {

PlayerMediaFixtures& PlayerMediaFixtures::instance() {
    // Built on the first call and destroyed at normal exit, when the temporary folder is removed
    // with its files. Paths handed out are good until then.
    static PlayerMediaFixtures fixtures;
    return fixtures;
}

// m_maker takes its folder from m_dir, so m_dir must stay declared first. The X's are replaced by
// random characters, which gives each process its own folder.
PlayerMediaFixtures::PlayerMediaFixtures()
    : m_dir(QDir::tempPath() + QStringLiteral("/vexalune-media-XXXXXX")), m_maker(m_dir.path()) {}

QString PlayerMediaFixtures::make(const QString& name, const QStringList& ffmpegArgs) {
    // Only the name is compared, not the arguments: two recipes under one name would return
    // whichever was made first. Hence clip(3) uses "clip-3.mp4" and redClip(3) "red-3.mp4".
    if (auto it = m_made.find(name); it != m_made.end()) {
        return it->second;
    }
    const QString path = m_maker.make(name, ffmpegArgs);
    // A failure is not recorded, so the next request for the name runs ffmpeg again.
    if (path.isEmpty()) {
        ADD_FAILURE() << "ffmpeg could not make " << name.toStdString();
        return {};
    }
    m_made.emplace(name, path);
    return path;
}

namespace {
// Each list made here adds one input. ffmpeg numbers inputs from 0 in the order they are joined,
// which the -map options of multiTrackMkv() depend on.
QStringList lavfi(const QString& graph) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph};
}

// These are output options, so they must follow all the inputs. Without yuv420p, x264 would keep
// the full colour resolution of an RGB test pattern, which many decoders do not play. -shortest
// ends the file with its shorter stream.
QStringList h264Aac() {
    return {QStringLiteral("-c:v"),      QStringLiteral("libx264"),  QStringLiteral("-preset"),
            QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"),      QStringLiteral("aac"),      QStringLiteral("-shortest")};
}
} // namespace

QString PlayerMediaFixtures::clip(int seconds) {
    const QString s = QString::number(seconds);
    // No keyframe interval is set, so x264's default of 250 frames applies: three seconds at 25
    // fps are 75 frames, too few for a second keyframe.
    return make(QStringLiteral("clip-%1.mp4").arg(s),
                lavfi(QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(s)) +
                    lavfi(QStringLiteral("sine=frequency=440:duration=%1").arg(s)) + h264Aac());
}

QString PlayerMediaFixtures::keyframedClip(int seconds) {
    const QString s = QString::number(seconds);
    // An interval of 50 frames at 25 fps is 2 s, so a 10 s clip has keyframes at 0, 2, 4, 6 and 8
    // s.
    return make(QStringLiteral("keyframed-%1.mp4").arg(s),
                lavfi(QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(s)) +
                    lavfi(QStringLiteral("sine=frequency=440:duration=%1").arg(s)) +
                    QStringList{QStringLiteral("-g"), QStringLiteral("50")} + h264Aac());
}

QString PlayerMediaFixtures::redClip(int seconds) {
    const QString s = QString::number(seconds);
    return make(QStringLiteral("red-%1.mp4").arg(s),
                lavfi(QStringLiteral("color=c=red:size=320x240:rate=25:duration=%1").arg(s)) +
                    lavfi(QStringLiteral("sine=duration=%1").arg(s)) + h264Aac());
}

QString PlayerMediaFixtures::redOverBlueClip(int seconds) {
    const QString s = QString::number(seconds);
    // arg() replaces every %1, so both halves get the same length. vstack puts its first input on
    // top, and two 320x120 strips make a 320x240 picture.
    return make(QStringLiteral("red-over-blue-%1.mp4").arg(s),
                lavfi(QStringLiteral("color=c=red:size=320x120:rate=25:duration=%1[top];"
                                     "color=c=blue:size=320x120:rate=25:duration=%1[bottom];"
                                     "[top][bottom]vstack")
                          .arg(s)) +
                    lavfi(QStringLiteral("sine=duration=%1").arg(s)) + h264Aac());
}

QString PlayerMediaFixtures::subtitleFile() {
    // This file does not pass through make(), so it looks itself up in the map and records itself
    // there.
    if (auto it = m_made.find(QStringLiteral("cue.srt")); it != m_made.end()) {
        return it->second;
    }
    const QString path = m_dir.filePath(QStringLiteral("cue.srt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    // A SubRip cue is a number, a time range and its text; the blank line ends it.
    file.write("1\n00:00:00,000 --> 00:00:10,000\nHello from the fixture\n\n");
    m_made.emplace(QStringLiteral("cue.srt"), path);
    return path;
}

QString PlayerMediaFixtures::multiTrackMkv() {
    // The subtitle file must exist before ffmpeg reads it as an input. On later calls this comes
    // from the map.
    const QString srt = subtitleFile();
    // The inputs are 0 the picture, 1 the 440 Hz tone, 2 the 880 Hz tone, and 3 and 4 the same
    // subtitle file twice. Each needs a -map, since by default ffmpeg keeps just one stream of a
    // kind. The metadata options count output streams per kind, so "s:a:1" is the 880 Hz track,
    // marked "ger". The cue runs to 10 s, and -t caps the output at 3 s.
    return make(QStringLiteral("tracks.mkv"),
                lavfi(QStringLiteral("testsrc=duration=3:size=320x240:rate=25")) +
                    lavfi(QStringLiteral("sine=frequency=440:duration=3")) +
                    lavfi(QStringLiteral("sine=frequency=880:duration=3")) +
                    QStringList{QStringLiteral("-i"),
                                srt,
                                QStringLiteral("-i"),
                                srt,
                                QStringLiteral("-map"),
                                QStringLiteral("0:v"),
                                QStringLiteral("-map"),
                                QStringLiteral("1:a"),
                                QStringLiteral("-map"),
                                QStringLiteral("2:a"),
                                QStringLiteral("-map"),
                                QStringLiteral("3:s"),
                                QStringLiteral("-map"),
                                QStringLiteral("4:s"),
                                QStringLiteral("-c:v"),
                                QStringLiteral("libx264"),
                                QStringLiteral("-preset"),
                                QStringLiteral("ultrafast"),
                                QStringLiteral("-c:a"),
                                QStringLiteral("aac"),
                                QStringLiteral("-c:s"),
                                QStringLiteral("srt"),
                                QStringLiteral("-metadata:s:a:0"),
                                QStringLiteral("language=eng"),
                                QStringLiteral("-metadata:s:a:0"),
                                QStringLiteral("title=Commentary"),
                                QStringLiteral("-metadata:s:a:1"),
                                QStringLiteral("language=ger"),
                                QStringLiteral("-metadata:s:s:0"),
                                QStringLiteral("language=eng"),
                                QStringLiteral("-metadata:s:s:0"),
                                QStringLiteral("title=English"),
                                QStringLiteral("-t"),
                                QStringLiteral("3")});
}

QString PlayerMediaFixtures::song(int seconds) {
    const QString s = QString::number(seconds);
    // At 96 kbit/s, four seconds come to about 48 KB.
    return make(QStringLiteral("song-%1.mp3").arg(s),
                lavfi(QStringLiteral("sine=frequency=523:duration=%1").arg(s)) +
                    QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                QStringLiteral("-b:a"), QStringLiteral("96k")});
}

QString PlayerMediaFixtures::video1080p(int seconds) {
    const QString s = QString::number(seconds);
    // The options are spelled out because h264Aac() fixes another preset. At 24 fps, 48 frames are
    // 2 s, so ten seconds give 240 frames in stretches of at most 48.
    return make(QStringLiteral("hd-%1.mp4").arg(s),
                lavfi(QStringLiteral("testsrc2=duration=%1:size=1920x1080:rate=24").arg(s)) +
                    lavfi(QStringLiteral("sine=duration=%1").arg(s)) +
                    QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                QStringLiteral("-preset"), QStringLiteral("veryfast"),
                                QStringLiteral("-g"), QStringLiteral("48"),
                                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                QStringLiteral("-c:a"), QStringLiteral("aac"),
                                QStringLiteral("-shortest")});
}

QString PlayerMediaFixtures::junk() {
    if (auto it = m_made.find(QStringLiteral("junk.mp4")); it != m_made.end()) {
        return it->second;
    }
    const QString path = m_dir.filePath(QStringLiteral("junk.mp4"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    QByteArray bytes(64 * 1024, '\0');
    // The fixed seed gives the same 65,536 bytes in every run, so a test's outcome can be
    // repeated. The bound 256 is exclusive, which yields byte values 0 to 255.
    QRandomGenerator generator(7);
    for (char& byte : bytes) {
        byte = static_cast<char>(generator.bounded(256));
    }
    file.write(bytes);
    m_made.emplace(QStringLiteral("junk.mp4"), path);
    return path;
}

QString PlayerMediaFixtures::missing() {
    // Nothing is created or recorded here; the path stays missing as long as no maker uses this
    // name.
    return m_dir.filePath(QStringLiteral("no-such-file.mp4"));
}

} // namespace testing_support
