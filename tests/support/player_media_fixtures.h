#pragma once

// The media files the player's tests and benchmark use, made with the ffmpeg command (through
// MediaFixtures) in one temporary folder per process; each is made once and then reused. Test
// thread only. A failing ffmpeg run fails the calling test (the path is then empty).

#include "support/media_fixtures.h"

#include <QString>
#include <QTemporaryDir>

#include <map>

namespace testing_support {

class PlayerMediaFixtures {
public:
    static PlayerMediaFixtures& instance();

    // A 320x240 H.264/AAC mp4 of the test pattern with a sine tone.
    QString clip(int seconds = 3);
    // The same with a keyframe every 2 s (the one above has only its first).
    QString keyframedClip(int seconds = 10);
    // An mp4 whose picture is solid red.
    QString redClip(int seconds = 3);
    // An mp4 whose upper half is red and lower half blue (to check the picture's orientation).
    QString redOverBlueClip(int seconds = 3);
    // An mkv with two audio tracks (eng "Commentary", ger untitled) and two text subtitle tracks
    // (eng "English", one untitled).
    QString multiTrackMkv();
    // A sine MP3 of the given length.
    QString song(int seconds = 4);
    // A 1920x1080 H.264 clip at 24 fps, keyframe every 48 frames (for the benchmark).
    QString video1080p(int seconds = 10);
    // A SubRip file with one cue from 0 to 10 s.
    QString subtitleFile();
    // Random bytes named like a video.
    QString junk();
    // A path in the fixture folder that does not exist.
    QString missing();

    QString folder() const { return m_dir.path(); }

private:
    PlayerMediaFixtures();
    QString make(const QString& name, const QStringList& ffmpegArgs);

    QTemporaryDir m_dir;
    MediaFixtures m_maker;
    std::map<QString, QString> m_made;
};

} // namespace testing_support
