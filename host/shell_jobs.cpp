/*
 * Turns the results of ShellServices calls into values the channel can send. Each job makes one
 * blocking call on the shell and converts what comes back, with null standing for a result that is
 * missing. The stop token is passed on to the shell and not checked here, so a stopped job still
 * returns a value.
 */
#include "host/shell_jobs.h"

#include "engine/desktop_channel_names.h"

namespace dc = engine::desktop_channel;

engine::EncodableMap ShellJobs::probeMap(const MediaProbe& probe) {
    engine::EncodableMap map;
    auto number = [&](const QString& key, const std::optional<qint64>& value) {
        // Only an absent number is left out; a present 0 is still sent.
        if (value) {
            map.insert(key, engine::EncodableValue(std::int64_t(*value)));
        }
    };
    auto text = [&](const QString& key, const std::optional<QString>& value) {
        // Empty text counts as absent, so the key is left out.
        if (value && !value->isEmpty()) {
            map.insert(key, *value);
        }
    };
    number(dc::kDuration, probe.duration);
    number(dc::kFrameWidth, probe.width);
    number(dc::kFrameHeight, probe.height);
    number(dc::kTrack, probe.track);
    number(dc::kYear, probe.year);
    text(dc::kTitle, probe.title);
    text(dc::kArtist, probe.artist);
    text(dc::kAlbumArtist, probe.albumArtist);
    text(dc::kAlbum, probe.album);
    text(dc::kGenre, probe.genre);
    text(dc::kDisc, probe.disc);
    return map;
}

engine::EncodableValue ShellJobs::probeFiles(ShellServices& shell, const QStringList& paths,
                                             std::stop_token stop) {
    const auto probes = shell.probe(paths, std::move(stop));
    engine::EncodableList list;
    list.reserve(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const size_t index = size_t(i);
        // Answers match paths by position, so the list must be as long as paths. With three paths
        // and two probes, the third entry is null.
        if (index < probes.size() && probes[index]) {
            list.emplace_back(probeMap(*probes[index]));
        } else {
            list.emplace_back();
        }
    }
    return list;
}

engine::EncodableValue ShellJobs::thumbnail(ShellServices& shell, const QString& path, int width,
                                            int height, std::stop_token stop) {
    QByteArray jpeg = shell.thumbnailJpeg(path, width, height, std::move(stop));
    if (jpeg.isEmpty()) {
        return {};
    }
    return jpeg;
}

engine::EncodableValue ShellJobs::recycleFiles(ShellServices& shell, const QStringList& paths) {
    engine::EncodableList list;
    // Unlike probeFiles, this has no null placeholders: the list holds just what recycle()
    // returned, so match it by path, not by index.
    for (const QString& path : shell.recycle(paths)) {
        list.emplace_back(path);
    }
    return list;
}
