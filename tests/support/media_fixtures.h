#pragma once

// Media files made with the ffmpeg command at test time (no binary media in git). Each maker
// writes into the fixture's folder (made when missing) and returns the file's path, or an empty
// string when ffmpeg failed (its error output is printed). Call from the test's own thread.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

namespace testing_support {

class MediaFixtures {
public:
    explicit MediaFixtures(QString folder);

    const QString& folder() const { return folder_; }

    // Runs "ffmpeg <arguments> <folder>/<fileName>".
    QString make(const QString& fileName, const QStringList& arguments) const;

    // A test-pattern H.264 clip of the given picture size and length (the container by the
    // file name's extension).
    QString videoClip(const QString& fileName, QSize size, double seconds) const;

    // A sine-tone MP3 of the given length with ID3v2 tags given as key=value pairs.
    QString taggedMp3(const QString& fileName, const QStringList& tags, int id3Version,
                      double seconds) const;

    // A plain file with the given content (not media).
    QString textFile(const QString& fileName, const QByteArray& content) const;

private:
    QString folder_;
};

} // namespace testing_support
