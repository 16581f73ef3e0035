#pragma once

// The seven editable text fields of a song's ID3 tag, in the order the tag editor shows them and
// the tag writer writes them, and the text frame each is stored in for a tag version. Qt Core
// only; any thread.

#include <QByteArray>

#include <array>

enum class TagField { title, artist, album, albumArtist, genre, year, track };

namespace tag_field {

inline constexpr std::array<TagField, 7> all{
    TagField::title, TagField::artist, TagField::album, TagField::albumArtist,
    TagField::genre, TagField::year,   TagField::track};

// "TIT2", "TPE1", "TALB", "TPE2", "TCON", "TRCK"; the year is "TYER" in version 3 and "TDRC" in
// version 4.
QByteArray frameId(TagField field, int version);

} // namespace tag_field
