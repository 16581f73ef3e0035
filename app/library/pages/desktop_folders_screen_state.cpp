/*
 * Holds the video and music folder lists for a screen and writes edits back through DesktopMedia.
 * Loading starts when the component is complete; adding and removing run as detached tasks that
 * change the list in memory, announce it and then store it.
 */
#include "app/library/pages/desktop_folders_screen_state.h"

#include "app/async/detach.h"
#include "app/library/scan/desktop_media.h"
#include "app/music/music_folders_reload.h"

DesktopFoldersScreenState::DesktopFoldersScreenState(QObject* parent) : QObject(parent) {}

void DesktopFoldersScreenState::componentComplete() {
    async::detach(load(), QStringLiteral("desktop folders load"));
}

QCoro::Task<void> DesktopFoldersScreenState::load() {
    // Taken before the first suspension, because the object may be destroyed while a task waits;
    // members are touched only after the token is checked.
    const async::AliveToken alive = m_alive.token();
    auto readingVideos = DesktopMedia::folders(false);
    QStringList videos = co_await readingVideos;
    auto readingMusic = DesktopMedia::folders(true);
    QStringList music = co_await readingMusic;
    if (!alive.alive()) {
        co_return;
    }
    // Both lists are replaced together, so one changed() covers them.
    m_video = std::move(videos);
    m_music = std::move(music);
    Q_EMIT changed();
}

void DesktopFoldersScreenState::add(bool music) {
    async::detach(addTask(music), QStringLiteral("desktop folders add"));
}

QCoro::Task<void> DesktopFoldersScreenState::addTask(bool music) {
    const async::AliveToken alive = m_alive.token();
    auto picking = DesktopMedia::pickFolder();
    const std::optional<QString> path = co_await picking;
    // The token is tested before list(), which belongs to this object. A cancelled pick ends here
    // too.
    if (!path || path->isEmpty() || !alive.alive() || !list(music)) {
        co_return;
    }
    // Linux paths are case-sensitive: "/x/videos" is another folder than "/x/Videos", but
    // "/x/Videos/" is the same.
    const QString key = DesktopMedia::pathKey(*path);
    for (const QString& listed : *list(music)) {
        if (DesktopMedia::pathKey(listed) == key) {
            co_return;
        }
    }
    list(music)->append(*path);
    Q_EMIT changed();
    // save() receives its own copy and uses no members, so it can finish even if this object goes
    // away.
    co_await save(*list(music), music);
}

void DesktopFoldersScreenState::remove(const QString& path, bool music) {
    async::detach(removeTask(path, music), QStringLiteral("desktop folders remove"));
}

// The path is taken by value because the caller's reference may not outlive a suspension.
QCoro::Task<void> DesktopFoldersScreenState::removeTask(QString path, bool music) {
    // Matches the exact text, not the path key; when nothing was removed, nothing is announced or
    // stored.
    if (!list(music) || !list(music)->removeOne(path)) {
        co_return;
    }
    Q_EMIT changed();
    co_await save(*list(music), music);
}

QCoro::Task<void> DesktopFoldersScreenState::save(QStringList paths, bool music) {
    auto storing = DesktopMedia::setFolders(std::move(paths), music);
    co_await storing;
    // Requested only after storing has finished, so that the reload comes after the new folders
    // are set.
    if (music) {
        MusicFoldersReload::request();
    }
}
