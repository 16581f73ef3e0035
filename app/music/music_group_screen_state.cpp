/*
 * Finds the group of the library that matches the screen's kind and key, and derives the header
 * texts, the cover and the song list from it. rebuild() keeps a copy of the group in m_group, and
 * the getters answer from that copy, with empty values when nothing matched. Editing an album runs
 * in a detached coroutine outside the class, which afterwards drops the cached covers and may ask
 * the screen to close.
 */
#include "app/music/music_group_screen_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/music/music_art_cache.h"
#include "app/music/music_library.h"
#include "app/music/tag_editing.h"
#include "app/player/format_playback_time.h"
#include "app/shell/navigator.h"

#include <QPointer>

#include <chrono>

MusicGroupScreenState::MusicGroupScreenState(QObject* parent) : SongScreenState(parent) {}

void MusicGroupScreenState::setKind(const QString& kind) {
    m_kind = kind;
    refresh();
}

void MusicGroupScreenState::setGroupId(const QString& id) {
    m_groupId = id;
    refresh();
}

std::optional<QList<SongGroup>> MusicGroupScreenState::groupingOf(const QString& kind) {
    MusicLibrary& library = MusicLibrary::instance();
    if (kind == u"album") {
        return library.albums();
    }
    if (kind == u"artist") {
        return library.artists();
    }
    if (kind == u"genre") {
        return library.genres();
    }
    if (kind == u"folder") {
        return library.folders();
    }
    return std::nullopt;
}

// The seconds are added up before formatting: songs of 200 and 185 seconds are shown as one time
// of 385 seconds.
QString MusicGroupScreenState::detailsOf(const QList<MediaAssetPtr>& songs) {
    qint64 seconds = 0;
    for (const MediaAssetPtr& song : songs) {
        seconds += song->durationSeconds;
    }
    return AppStrings::current().songCount(int(songs.size())) + QStringLiteral(" • ") +
           formatPlaybackTime(std::chrono::seconds(seconds));
}

QString MusicGroupScreenState::details() const {
    return m_group ? detailsOf(m_group->songs) : QString();
}

// The first song of the group stands for its cover; an empty id means there is no group or no
// song.
QString MusicGroupScreenState::coverId() const {
    return m_group && !m_group->songs.isEmpty() ? m_group->songs.first()->id : QString();
}

bool MusicGroupScreenState::canEditAlbum() const {
    if (m_kind != u"album" || !m_group) {
        return false;
    }
    // One song with editable tags is enough.
    for (const MediaAssetPtr& song : m_group->songs) {
        if (canEditTags(*song)) {
            return true;
        }
    }
    return false;
}

namespace {

// A free function holding a QPointer, because the screen may be destroyed while the editor is
// open. The ids are its own copy, so a rebuild of the group meanwhile does not change them.
QCoro::Task<void> editAlbumOf(QPointer<MusicGroupScreenState> screen, QStringList ids) {
    auto editing = Navigator::instance().push(QStringLiteral("AlbumTagEditorScreen"),
                                              {{QStringLiteral("songIds"), ids}});
    if (!(co_await editing).toBool()) {
        co_return;
    }
    // Done even when the screen is gone, since the cache is shared; only the close request below
    // needs the screen.
    for (const QString& id : ids) {
        MusicArtCache::instance().forget(id);
    }
    if (screen && !screen->found()) {
        Q_EMIT screen->closeRequested();
    }
}

} // namespace

void MusicGroupScreenState::editAlbum() {
    if (!canEditAlbum()) {
        return;
    }
    // canEditAlbum() has just shown that m_group is set. The ids of all its songs are passed on,
    // including songs whose tags cannot be edited.
    QStringList ids;
    for (const MediaAssetPtr& song : m_group->songs) {
        ids.append(song->id);
    }
    async::detach(editAlbumOf(this, ids), QStringLiteral("album tag editor"));
}

void MusicGroupScreenState::rebuild() {
    // Cleared first, so an unknown kind or a key that is no longer there leaves no old group
    // behind and the song list becomes empty.
    m_group.reset();
    if (const auto grouping = groupingOf(m_kind)) {
        for (const SongGroup& group : *grouping) {
            if (group.key == m_groupId) {
                m_group = group;
                break;
            }
        }
    }
    const QList<MediaAssetPtr> songs = m_group ? m_group->songs : QList<MediaAssetPtr>();
    if (m_kind != u"artist") {
        m_songs.setSongs(songs);
        return;
    }
    // An artist's songs are headed by their album.
    m_songs.setSongs(songs, [](const MediaAsset& song) {
        const MusicLibrary& library = MusicLibrary::instance();
        const auto info = library.infos().constFind(song.id);
        // A song without a metadata row, without an album or with an empty album name goes under
        // the unknown-album heading. The row is tested before it is read, because the end iterator
        // must not be dereferenced.
        const bool hasAlbum =
            info != library.infos().cend() && info->album && !info->album->isEmpty();
        return hasAlbum ? *info->album : AppStrings::current().unknownAlbum();
    });
}
