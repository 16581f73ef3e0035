/*
 * Asks Qt for four standard folders in a fixed order and pairs each usable path with its channel
 * name.
 */
#include "host/platform/known_folders.h"

#include "engine/desktop_channel_names.h"

#include <QDir>
#include <QStandardPaths>

std::vector<std::pair<QString, QString>> KnownFolders::lookup() {
    namespace names = engine::desktop_channel;
    const std::pair<const QString&, QStandardPaths::StandardLocation> kFolders[] = {
        {names::kVideosFolder, QStandardPaths::MoviesLocation},
        {names::kMusicFolder, QStandardPaths::MusicLocation},
        {names::kDownloadsFolder, QStandardPaths::DownloadLocation},
        {names::kPicturesFolder, QStandardPaths::PicturesLocation},
    };
    // Both sides are cleaned before comparing, so "/home/a/" still matches "/home/a". The path
    // handed out is the one Qt gave, uncleaned.
    const QString home = QDir::cleanPath(QDir::homePath());
    std::vector<std::pair<QString, QString>> folders;
    for (const auto& [name, location] : kFolders) {
        const QString path = QStandardPaths::writableLocation(location);
        if (path.isEmpty() || QDir::cleanPath(path) == home) {
            continue;
        }
        folders.emplace_back(name, path);
    }
    return folders;
}
