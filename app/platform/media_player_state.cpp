/*
 * Builds one list of two pseudo-tracks, "auto" before "no", and gives it to video, audio and
 * subtitle alike.
 */
#include "app/platform/media_player_state.h"

MediaTracks MediaTracks::none() {
    MediaTrack automatic;
    automatic.id = QStringLiteral("auto");
    MediaTrack none;
    none.id = QStringLiteral("no");
    const QList<MediaTrack> pseudo{automatic, none};
    MediaTracks tracks;
    tracks.video = pseudo;
    tracks.audio = pseudo;
    tracks.subtitle = pseudo;
    return tracks;
}
