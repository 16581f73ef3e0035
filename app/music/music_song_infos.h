#pragma once

// The metadata rows of every song while music plays, and what the playback handler shows of a
// song from them: its title (the library row's, else the item's own, else "Song"), artist and
// album. Part of one MusicController. UI thread.

#include "app/library/library_service.h"
#include "app/models/play_item.h"
#include "app/player/playback_audio_handler.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>

class MusicSongInfos {
public:
    using AudioInfoMap = LibraryService::AudioInfoMap;

    // `fetch` gives every song's row; LibraryService::fetchAudioInfo when empty.
    explicit MusicSongInfos(std::function<QCoro::Task<AudioInfoMap>()> fetch);

    // Every song's row as the library has it now; none (logged) when it could not be read.
    QCoro::Task<std::optional<AudioInfoMap>> fetch() const;
    void set(AudioInfoMap infos) { m_infos = std::move(infos); }
    const AudioInfoMap& all() const { return m_infos; }

    // A library song's title from its row, else the item's own, else "Song".
    QString titleOf(const PlayItem& item) const;
    // Makes the item the handler's current media, with its title, artist and album.
    void publish(PlaybackAudioHandler& handler, const PlayItem& item) const;
    // The handler's shown item with the song's title, artist and album from its row; none when
    // the item is not what is shown or has no row.
    std::optional<NowPlayingItem> refreshed(const std::optional<NowPlayingItem>& shown,
                                            const PlayItem& item) const;

private:
    std::function<QCoro::Task<AudioInfoMap>()> m_fetch;
    AudioInfoMap m_infos;
};
