/*
 * Serves two song screens from one class, with the list name choosing the songs, the title and the
 * texts for an empty list. Any name other than "mostPlayed", the initial empty one included,
 * behaves as the last added list.
 */
#include "app/music/music_smart_list_state.h"

#include "app/l10n/app_strings.h"
#include "app/music/music_library.h"

MusicSmartListState::MusicSmartListState(QObject* parent) : SongScreenState(parent) {}

void MusicSmartListState::setList(const QString& list) {
    m_list = list;
    refresh();
}

QString MusicSmartListState::title() const {
    const AppStrings& texts = AppStrings::of(this);
    return mostPlayed() ? texts.mostPlayed() : texts.lastAdded();
}

QString MusicSmartListState::emptyIcon() const {
    return mostPlayed() ? QStringLiteral("trending_up") : QStringLiteral("music_off");
}

QString MusicSmartListState::emptyTitle() const {
    const AppStrings& texts = AppStrings::of(this);
    return mostPlayed() ? texts.nothingPlayedYet() : texts.noMusicFound();
}

void MusicSmartListState::rebuild() {
    const MusicLibrary& library = MusicLibrary::instance();
    if (!mostPlayed()) {
        m_songs.setSongs(library.lastAddedSongs());
        return;
    }
    // The callback makes a song's play count label, looking the count up when it is called; a song
    // without a count reads as 0.
    m_songs.setSongs(library.mostPlayedSongs(), {}, [](const MediaAsset& song) {
        return AppStrings::current().timesPlayed(
            int(MusicLibrary::instance().playCounts().value(song.id, 0)));
    });
}
