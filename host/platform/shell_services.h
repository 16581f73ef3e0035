#pragma once

// The desktop shell as the desktop channel sees it: media properties, thumbnails, the trash,
// showing a file in the file manager and the user's known folders. The real one is
// SystemShellServices; tests use a fake.
//
// Threads: probe, thumbnailJpeg and recycle run on the media workers and may run at the same
// time on different workers, so an implementation must be safe for that; they honour the stop
// token where they can wait (a stuck system call cannot be interrupted). reveal and knownFolders
// run on the UI thread and must not block it.

#include "host/platform/media_probe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

class ShellServices {
public:
    virtual ~ShellServices() = default;

    // One entry per path, in order: the file's properties, or nullopt when it cannot be read.
    virtual std::vector<std::optional<MediaProbe>> probe(const QStringList& paths,
                                                         std::stop_token stop) = 0;

    // The JPEG thumbnail of the file fitted inside width x height, or empty bytes when the file
    // has no picture (a text file gives none, never an icon).
    virtual QByteArray thumbnailJpeg(const QString& path, int width, int height,
                                     std::stop_token stop) = 0;

    // Moves the files to the trash; answers the paths, as given, whose files are gone after it.
    virtual QStringList recycle(const QStringList& paths) = 0;

    // Shows the file selected in the file manager, else its folder. Returns at once; `done` is
    // later told on the UI thread whether either shows (never, when the shell goes first).
    virtual void reveal(const QString& path, std::function<void(bool shown)> done) = 0;

    // The known folders that resolve, as (name, path) in the order videos, music, downloads,
    // pictures.
    virtual std::vector<std::pair<QString, QString>> knownFolders() = 0;
};
