#pragma once

// One file being received by the Wi-Fi upload server. begin() reserves the target's name in the
// folder by creating it, empty, exclusively (so two uploads of one name at once, or a file that
// appears meanwhile, never share it: "Song.mp3", then "Song (2).mp3"), and creates the temporary
// file beside it exclusively, named after the target with ".part" before its extension
// ("Song.part.mp3"; "Song.part2.mp3" when a stale one is in the way). The body is written to the
// temporary file as it arrives; finish() renames it over the reserved name. An upload that is not
// finished (a failure, a dropped connection, a stop) removes both files when destroyed, so
// neither a partial file nor a taken name is left behind.
//
// Owns its two files. Lives on the server's HTTP thread.

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

class WifiTransferUpload {
public:
    ~WifiTransferUpload();
    WifiTransferUpload(const WifiTransferUpload&) = delete;
    WifiTransferUpload& operator=(const WifiTransferUpload&) = delete;

    // The upload of a file of that (safe) name into the folder, which is made with its parents;
    // none when the folder, the name or the temporary file cannot be made.
    static std::unique_ptr<WifiTransferUpload> begin(const QString& folder, const QString& name);

    // The name tried n-th for a file (n from 1): "film.mp4", "film (2).mp4", "film (3).mp4"...
    static QString candidateName(const QString& name, int n);
    // The first candidate path in the folder that does not exist yet (reserves nothing).
    static QString unusedPath(const QString& folder, const QString& name);

    // Appends to the temporary file; false when the write failed.
    bool write(const char* data, qint64 size);
    // Puts the temporary file in place under the reserved name; false when that failed (both
    // files are then removed).
    bool finish();

    const QString& target() const { return target_; }
    const QString& temporary() const { return temporary_; }
    qint64 written() const { return written_; }

private:
    WifiTransferUpload() = default;
    void abandon();

    QString target_;
    QString temporary_;
    QFile file_;
    qint64 written_ = 0;
    bool finished_ = false;
};
