#pragma once

// Which songs the tag editors open, and the names of their fields. UI thread (canEditTags reads
// the music library).

#include "app/models/media_asset.h"
#include "app/music/tag_field.h"

#include <QString>

// True when the song is an MP3 file: the lower-cased name of the file its library row gives
// (else the asset's title, else nothing) ends in ".mp3".
bool canEditTags(const MediaAsset& song);

// "Title", "Artist", "Album", "Album artist", "Genre", "Year", "Track number".
QString tagFieldLabel(TagField field);
