#include "host/platform/known_folders.h"

#include <QDir>
#include <QStandardPaths>

std::vector<std::pair<QString, QString>> KnownFolders::lookup() {
    static const std::pair<const char16_t*, QStandardPaths::StandardLocation> kFolders[] = {
        {u"videos", QStandardPaths::MoviesLocation},
        {u"music", QStandardPaths::MusicLocation},
        {u"downloads", QStandardPaths::DownloadLocation},
        {u"pictures", QStandardPaths::PicturesLocation},
    };
    const QString home = QDir::cleanPath(QDir::homePath());
    std::vector<std::pair<QString, QString>> folders;
    for (const auto& [name, location] : kFolders) {
        const QString path = QStandardPaths::writableLocation(location);
        if (path.isEmpty() || QDir::cleanPath(path) == home) {
            continue;
        }
        folders.emplace_back(QString::fromUtf16(name), path);
    }
    return folders;
}
