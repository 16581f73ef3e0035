/*
 * Turns a tag field into the id of its ID3 text frame with a single switch; only the year depends
 * on the version.
 */
#include "app/music/tag_field.h"

namespace tag_field {

QByteArray frameId(TagField field, int version) {
    switch (field) {
    case TagField::title:
        return QByteArrayLiteral("TIT2");
    case TagField::artist:
        return QByteArrayLiteral("TPE1");
    case TagField::album:
        return QByteArrayLiteral("TALB");
    case TagField::albumArtist:
        return QByteArrayLiteral("TPE2");
    case TagField::genre:
        return QByteArrayLiteral("TCON");
    case TagField::year:
        // Every version but 4 gets TYER, 2 included.
        return version == 4 ? QByteArrayLiteral("TDRC") : QByteArrayLiteral("TYER");
    case TagField::track:
        return QByteArrayLiteral("TRCK");
    }
    return {};
}

} // namespace tag_field
