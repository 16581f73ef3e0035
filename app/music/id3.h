#pragma once

// The ID3v2.3 or ID3v2.4 tag at the start of an MP3 file image: the seven text fields, the other
// frames as they stand, and a writer that builds the new file image with changed fields and
// cover and hands it out only after reading it back. Strict: unsynchronisation, an extended
// header, compressed, encrypted or grouped field frames and malformed frames make a tag
// unreadable. All sizes are checked in 64-bit arithmetic before anything is read or allocated;
// the other frames stay slices of the bytes read (shared, not copied) until a write assembles its
// output. Immutable after read(); Qt Core only (the fuzz build links it); any thread.

#include "app/music/tag_field.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class Id3 {
public:
    // The largest tag body four synchsafe bytes can state.
    static constexpr qint64 kMostTagBody = (qint64{1} << 28) - 1;
    // Zero bytes written after the frames.
    static constexpr qint64 kPadding = 512;

    // The tag of a whole file image. A file without a tag reads as an empty version 3 tag of
    // size 0; none when the file begins with a tag this reader cannot handle.
    static std::optional<Id3> read(const QByteArray& file);

    // The new file image: the fields in TagField order (a blank text removes the field), the
    // other frames in their order (without pictures when a cover is given or removed), the new
    // cover as one front-cover picture, 512 bytes of padding, then the audio unchanged. None
    // when the cover is neither JPEG nor PNG, the tag would be too large, `file` is shorter than
    // this tag, or the output does not read back with the same audio, fields and frame count.
    std::optional<QByteArray> write(const QByteArray& file, const QMap<TagField, QString>& texts,
                                    const std::optional<QByteArray>& cover = std::nullopt,
                                    bool removeCover = false) const;

    // "image/jpeg", "image/png" or none, from the picture's first bytes.
    static std::optional<QString> imageMime(QByteArrayView picture);

    // 3 or 4.
    int version() const { return m_version; }
    // Where the audio starts: 10 + the size field (+ 10 for a version 4 footer); 0 without a tag.
    qint64 tagSize() const { return m_tagSize; }
    const QMap<TagField, QString>& fields() const { return m_fields; }
    // Every other frame whole (header and body), in file order; valid while this tag lives.
    QList<QByteArrayView> otherFrames() const;
    qsizetype otherFrameCount() const { return m_frames.size(); }

    // A frame of this tag's version: identifier, size, flags 0 0, body.
    QByteArray frame(QByteArrayView id, QByteArrayView body) const;
    // A text frame: UTF-8 in version 4; Latin-1 for ASCII text, else UTF-16 little-endian with
    // a mark, in version 3. No terminating NUL.
    QByteArray textFrame(QByteArrayView id, const QString& text) const;

    // The text of a text frame's body (encoding byte first), the pieces between NULs without
    // empty ones joined by "; " and trimmed; none for an unknown encoding or UTF-16 without a
    // byte-order mark. Every UTF-16 piece may carry its own mark.
    static std::optional<QString> decode(QByteArrayView body);
    // UTF-16 code units of byte pairs (a final odd byte ignored).
    static QString utf16(QByteArrayView bytes, bool littleEndian);
    // The 28-bit value of the four synchsafe bytes at `offset` (their top bits ignored).
    static qint64 synchsafe(QByteArrayView bytes, qsizetype offset);
    static bool isPicture(QByteArrayView frame);
    static bool isFrameId(QByteArrayView id);

private:
    struct Slice {
        qsizetype offset = 0;
        qsizetype size = 0;
    };

    Id3() = default;
    bool carries(QByteArrayView frame, bool dropPictures) const;

    int m_version = 3;
    qint64 m_tagSize = 0;
    QMap<TagField, QString> m_fields;
    // The bytes read, shared with the caller's array.
    QByteArray m_source;
    QList<Slice> m_frames;
};
