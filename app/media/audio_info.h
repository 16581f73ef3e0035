#pragma once

// The metadata row of one song: its tags, where it lies, how long it is, when it was added and
// whether it is a voice or call recording. A plain value, read-only once built; no thread
// affinity.

#include "engine/encodable_value.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <optional>

class AudioInfo {
public:
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> albumKey;    // groups the songs of one album
    qint64 track = 0;                   // disc × 1000 + track number; 0 when unknown
    std::optional<QDateTime> dateAdded; // local date-time
    bool recordingFlag = false;         // the platform marks the file as a recording
    std::optional<QString> path;        // full path of the file
    std::optional<QString> genre;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<QString> fileName;     // with its extension
    std::optional<QString> relativePath; // the folder of the file
    std::optional<QString> mimeType;

    // The phone platform's row of up to 13 texts (artist, album, album key, track, date added in
    // seconds, recording flag "1", path, title, genre, duration in ms, file name, relative path,
    // MIME type). Items that are missing, not texts, empty or "<unknown>" count as absent.
    static AudioInfo fromList(const engine::EncodableList& row);

    // Marked as a recording, or in a folder whose lower-cased name is one of recording folders.
    bool isRecording() const;

    // The recording folder names, applied to lower-cased folder names as a whole.
    static const QRegularExpression& recordingFolder();
};
