#pragma once

// Media files made with the ffmpeg command at test time (no binary media in git). Each maker
// writes into the given folder and returns the file's path, or an empty string when ffmpeg
// failed (its error output is printed). Call from the test's own thread.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace testing_support {

class MediaFixtures {
public:
    explicit MediaFixtures(QString folder);

    const QString& folder() const { return folder_; }

    // Runs "ffmpeg <inputs and options> <folder>/<fileName>"; the general maker.
    QString make(const QString& fileName, const QStringList& arguments) const;

    // Silent mono 16-bit PCM WAV of exactly the given number of samples.
    QString wav(const QString& fileName, int sampleRate, qint64 samples) const;

    // A test-pattern H.264 clip of the given size and length (MP4 or MKV by the name), with
    // extra output options such as metadata.
    QString videoClip(const QString& fileName, QSize size, double seconds,
                      const QStringList& extraOptions = {}) const;

    // A sine-tone MP3 with ID3v2 tags given as key=value pairs, of the given ID3v2 version.
    QString taggedMp3(const QString& fileName, const QStringList& tags, int id3Version = 4,
                      double seconds = 1.0) const;

    // A silent mono MP3 of the given length at 8 kHz and 8 kbps (about 1 KB a second), untagged.
    QString silentMp3(const QString& fileName, double seconds) const;

    // One output of taggedCopies: a file name relative to the folder (its folders are made) and
    // ID3v2 tags as key=value pairs.
    struct TaggedCopy {
        QString fileName;
        QStringList tags;
    };
    // Copies of an audio file, its stream copied rather than encoded again and its own tags
    // replaced by each copy's, all made by one ffmpeg run; the paths, or an empty list when
    // ffmpeg failed.
    QStringList taggedCopies(const QString& source, const QList<TaggedCopy>& copies) const;

    // An ID3v2.3 MP3 of the audio, its stream copied, with the picture attached as its cover
    // (MJPEG); extra output options such as metadata.
    QString coveredMp3(const QString& fileName, const QString& audio, const QString& picture,
                       const QStringList& extraOptions = {}) const;

    // A plain file with the given content (not media).
    QString textFile(const QString& fileName, const QByteArray& content) const;

private:
    QString folder_;
};

} // namespace testing_support
