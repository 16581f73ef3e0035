/*
 * Builds the texts that stand for a subtitle choice, where a prefix tells a file from an embedded
 * track: track 3 becomes "id:3".
 */
#include "app/library/video_choices.h"

const VideoChoices& VideoChoices::none() {
    static const VideoChoices value;
    return value;
}

QString VideoChoices::subtitleFile(const QString& path) {
    return QStringLiteral("file:") + path;
}

QString VideoChoices::embeddedSubtitle(const QString& trackId) {
    return QStringLiteral("id:") + trackId;
}

QString VideoChoices::subtitlesOff() {
    return QStringLiteral("no");
}
