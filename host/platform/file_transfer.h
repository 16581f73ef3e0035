#pragma once

// Moving, copying and renaming single files and making folders, for the file operations of the
// files channel. Nothing is ever replaced: a target that exists is refused. A move within one
// filesystem is a rename; across filesystems it is a copy, then the source is removed only once
// the copy is complete, synced and of the source's size. A copy is written to a hidden
// temporary beside its target and linked into place at the end, so a copy that fails (a full
// disk, a read error, a vanished source) or is cancelled leaves no partial file behind.
//
// Stateless; safe on any thread (the recycle worker runs it).

#include <QString>

#include <cstdint>
#include <functional>
#include <stop_token>

class FileTransfer {
public:
    enum class Outcome { Done, TargetExists, Refused, Failed, Cancelled };

    // Told the bytes written since the last call, on the calling thread.
    using Progress = std::function<void(std::int64_t bytes)>;

    // A name that stays inside its folder: not empty, not "." or "..", no "/" and no NUL.
    static bool isPlainName(const QString& name);
    // An absolute path that names itself plainly: no empty, "." or ".." segment and no NUL
    // (a trailing "/" is allowed).
    static bool isPlainPath(const QString& path);

    // Copies the file to `target` (its folder must exist).
    static Outcome copyFile(const QString& source, const QString& target, std::stop_token stop,
                            const Progress& progress = {});
    // Moves the file to `target`: a rename, else (another filesystem) a copy that keeps the
    // modification time, then the removal of the source.
    static Outcome moveFile(const QString& source, const QString& target, std::stop_token stop,
                            const Progress& progress = {});
    // Gives the file the new name in its folder.
    static Outcome rename(const QString& path, const QString& newName);
    // Makes the folder `path` (its parent must exist); Done also when a folder is there already.
    static Outcome makeFolder(const QString& path);

    // rename(2) that never replaces the target; false with errno set.
    static bool renameNoReplace(const QByteArray& from, const QByteArray& to);
};
