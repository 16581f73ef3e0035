/*
 * Tests the stored type by prefix; an entry with no type, as containers have, is not audio.
 */
#include "app/network/dlna_entry.h"

bool DlnaEntry::isAudio() const {
    return mimeType && mimeType->startsWith(QLatin1String("audio/"));
}
