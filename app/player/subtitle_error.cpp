/*
 * Maps each failure reason to a fixed name and to the localized text the user reads.
 */
#include "app/player/subtitle_error.h"

#include "app/l10n/app_strings.h"

QString subtitleErrorName(SubtitleError error) {
    switch (error) {
    case SubtitleError::noKey:
        return QStringLiteral("noKey");
    case SubtitleError::badKey:
        return QStringLiteral("badKey");
    case SubtitleError::quota:
        return QStringLiteral("quota");
    case SubtitleError::network:
        // Leaves the switch for the return below it, which also covers a value outside the
        // enumerators; without a default label, compilers can warn about an unhandled new member.
        break;
    }
    return QStringLiteral("network");
}

QString subtitleErrorText(SubtitleError error, const AppStrings& strings) {
    switch (error) {
    case SubtitleError::noKey:
        return strings.subtitleNoKey();
    case SubtitleError::badKey:
        return strings.subtitleBadKey();
    case SubtitleError::quota:
        return strings.subtitleQuota();
    case SubtitleError::network:
        break;
    }
    return strings.subtitleNetwork();
}
