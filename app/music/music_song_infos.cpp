/*
 * Holds song metadata rows by id and combines them with a play item into what the playback handler
 * shows. Fetching and storing are separate steps: fetch returns new rows without touching the held
 * ones, and they take effect once the caller passes them to set.
 */
#include "app/music/music_song_infos.h"

#include "app/l10n/app_strings.h"
#include "app/music/music_logging.h"

#include <exception>

MusicSongInfos::MusicSongInfos(std::function<QCoro::Task<AudioInfoMap>()> fetch)
    : m_fetch(std::move(fetch)) {}

QCoro::Task<std::optional<MusicSongInfos::AudioInfoMap>> MusicSongInfos::fetch() const {
    try {
        // Not a conditional expression: GCC 12 runs both of its co_awaits.
        QCoro::Task<AudioInfoMap> fetching = m_fetch ? m_fetch() : LibraryService::fetchAudioInfo();
        co_return co_await fetching;
    } catch (const std::exception& error) {
        qCDebug(lcMusic) << "no song metadata:" << error.what();
    }
    // No value means the read failed, which the caller can tell apart from a library with no rows.
    co_return std::nullopt;
}

QString MusicSongInfos::titleOf(const PlayItem& item) const {
    // The rows are consulted for items with an asset; other items go straight to their own title.
    // An empty title in a row counts as missing.
    if (item.asset()) {
        const auto info = m_infos.constFind(item.id());
        if (info != m_infos.cend() && info->title && !info->title->isEmpty()) {
            return *info->title;
        }
    }
    if (item.title() && !item.title()->isEmpty()) {
        return *item.title();
    }
    return AppStrings::current().song();
}

void MusicSongInfos::publish(PlaybackAudioHandler& handler, const PlayItem& item) const {
    const auto info = m_infos.constFind(item.id());
    handler.setCurrentMedia(item.id(), titleOf(item),
                            info != m_infos.cend() ? info->artist : std::nullopt,
                            info != m_infos.cend() ? info->album : std::nullopt);
}

std::optional<NowPlayingItem> MusicSongInfos::refreshed(const std::optional<NowPlayingItem>& shown,
                                                        const PlayItem& item) const {
    const auto info = m_infos.constFind(item.id());
    // The id check keeps one song's texts off another song's item, and the row must exist because
    // it is dereferenced below.
    if (!shown || shown->id != item.id() || info == m_infos.cend()) {
        return std::nullopt;
    }
    // Starts from a copy, so fields other than these three stay as shown.
    NowPlayingItem refreshed = *shown;
    refreshed.title = titleOf(item);
    refreshed.artist = info->artist;
    refreshed.album = info->album;
    return refreshed;
}
