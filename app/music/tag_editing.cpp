/*
 * Decides from the file name alone, without opening the file, whether a song's tags can be edited,
 * and gives each tag field its label from the current app strings.
 */
#include "app/music/tag_editing.h"

#include "app/l10n/app_strings.h"
#include "app/music/music_library.h"

bool canEditTags(const MediaAsset& song) {
    const AudioInfo info = MusicLibrary::instance().infos().value(song.id);
    // The title counts only when the row has no path; with neither, the name is empty and the
    // answer false.
    const QString name = info.path.value_or(song.title.value_or(QString()));
    return name.toLower().endsWith(u".mp3");
}

QString tagFieldLabel(TagField field) {
    const AppStrings& texts = AppStrings::current();
    switch (field) {
    case TagField::title:
        return texts.titleLabel();
    case TagField::artist:
        return texts.artistLabel();
    case TagField::album:
        return texts.albumLabel();
    case TagField::albumArtist:
        return texts.albumArtistLabel();
    case TagField::genre:
        return texts.genreLabel();
    case TagField::year:
        return texts.yearLabel();
    case TagField::track:
        return texts.trackNumberLabel();
    }
    return {};
}
