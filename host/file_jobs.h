#pragma once

// The jobs of the files channel, as channel values: the trash of the library's videos
// ("trashedVideos", "setTrashed", "deleteForever") and the file operations on them
// ("createFolder", "copyVideos", "moveVideos", "renameVideo"). Every path is checked here again,
// whatever the application checked: ids must be plain absolute paths of files, names must stay
// inside their folder, and nothing is ever written over an existing file. Stateless; run on the
// recycle worker.

#include "engine/encodable_value.h"
#include "host/platform/shell_services.h"

#include <QEvent>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stop_token>

class FileJobs {
public:
    // Told the bytes copied so far of all the bytes a copy or move has to carry.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    // A list of maps {"id": path in trash, "name", "size", "deleted": seconds}.
    static engine::EncodableValue trashedVideos(const QStringList& folders,
                                                const QStringList& extensions);
    // Into the trash (the shell's recycle) or back out of it: the ids changed.
    static engine::EncodableValue setTrashed(ShellServices& shell, const QStringList& ids,
                                             bool trashed);
    // The trashed ids deleted for good.
    static engine::EncodableValue deleteForever(const QStringList& ids);
    // True when the folder is there afterwards (made now or before).
    static engine::EncodableValue createFolder(const QString& path);
    // Copies (an integer: how many) or moves (the list of the ids moved) the files into the
    // folder, keeping their names; a file whose name is taken there is left out. A stop ends
    // the job after removing the partial copy of the file it was carrying.
    static engine::EncodableValue transfer(const QStringList& ids, const QString& folder, bool move,
                                           std::stop_token stop, const Progress& progress = {});
    // Renames the one file to the name in its folder, keeping its extension: [id], or an empty
    // list when refused.
    static engine::EncodableValue renameVideo(const QStringList& ids, const QString& name);
};

// A transfer's progress on its way to the UI thread, where the host tells the application.
class TransferProgressEvent final : public QEvent {
public:
    TransferProgressEvent(std::int64_t bytesDone, std::int64_t bytesTotal);
    static QEvent::Type eventType();

    std::int64_t done;
    std::int64_t total;
};
