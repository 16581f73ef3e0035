/*
 * Finds subtitle files beside a video by listing its folder once and comparing names without
 * regard to case. The async form runs the same function on a thread pool and hands back its
 * result.
 */
#include "app/player/subtitle_service.h"

#include "app/player/subtitle_names.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>

#include <qcoro/qcorofuture.h>

QStringList SubtitleService::findSidecarSubtitles(const QString& videoFile) {
    const QFileInfo video(videoFile);
    const QDir folder = video.absoluteDir();
    if (!folder.exists()) {
        return {};
    }
    const QString base = video.completeBaseName().toLower();
    // The dot keeps longer titles out: for Movie.mkv, "movie.en" begins with "movie." and matches,
    // while "movie2" doesn't.
    const QString baseDot = base + QLatin1Char('.');
    QStringList found;
    // Files only (a folder named movie.srt is not one), hidden ones included.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // QDir::System also lets in sockets, devices and broken links on Unix; this drops them.
        if (!entry.isFile()) {
            continue;
        }
        const QString name = entry.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) {
            continue;
        }
        // The extension keeps its dot and is lowercased, so the table's entries must be written
        // that way to match.
        const QString extension = name.mid(dot).toLower();
        const bool subtitle =
            std::any_of(std::begin(subtitle_names::sidecarExtensions),
                        std::end(subtitle_names::sidecarExtensions),
                        [&extension](const char* e) { return extension == QLatin1String(e); });
        if (!subtitle) {
            continue;
        }
        const QString stem = name.left(dot).toLower();
        if (stem == base || stem.startsWith(baseDot)) {
            found.append(entry.absoluteFilePath());
        }
    }
    // Still in name order, as the loop keeps the order of the listing.
    return found;
}

QCoro::Task<QStringList> SubtitleService::findSidecarSubtitlesAsync(QString videoFile) {
    // The future is a named local: GCC 12 mishandles temporaries that live across a co_await.
    QFuture<QStringList> listing =
        QtConcurrent::run(&SubtitleService::findSidecarSubtitles, videoFile);
    co_return co_await listing;
}
