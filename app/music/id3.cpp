/*
 * Parses the tag at the front of a file image into decoded text fields and untouched slices of the
 * remaining frames, and builds a new image from them. read() is the only way to a filled tag, and
 * its version then decides the frame sizes, identifiers and text encodings that write() uses.
 * Carried frames come from the bytes kept by read(), while the audio comes from the file given to
 * write(). write() finally runs its output through read() and compares, so both directions have to
 * agree on trimming, sizes and padding.
 */
#include "app/music/id3.h"

#include "app/music/unicode_trim.h"

#include <QStringList>

namespace {

// The tag header and each frame header are both ten bytes long, so this constant serves for both.
constexpr qint64 kHeader = 10;
// Format flags that change how a field frame's body is stored. Version 3: compression,
// encryption, grouping (a group byte before the body). Version 4: grouping, compression,
// encryption, unsynchronisation, data-length indicator.
constexpr uchar kV3FieldRefused = 0xC0 | 0x20;
constexpr uchar kV4FieldRefused = 0x0F | 0x40;

// The cast keeps bytes of 0x80 and above from turning negative where char is signed, which would
// spoil the shifts and comparisons below.
uchar at(QByteArrayView bytes, qsizetype i) {
    return static_cast<uchar>(bytes[i]);
}

qint64 bigEndian32(QByteArrayView bytes, qsizetype offset) {
    return (qint64{at(bytes, offset)} << 24) | (qint64{at(bytes, offset + 1)} << 16) |
           (qint64{at(bytes, offset + 2)} << 8) | qint64{at(bytes, offset + 3)};
}

bool synchsafeBytes(QByteArrayView bytes, qsizetype offset) {
    for (qsizetype i = offset; i < offset + 4; ++i) {
        if (at(bytes, i) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Synchsafe sizes carry seven bits per byte, plain ones eight: 300 becomes 00 00 02 2C or 00 00 01
// 2C. The caller has to keep a synchsafe size below 2^28, since higher bits are dropped.
void appendSize(QByteArray& out, qint64 size, bool synchsafe) {
    if (synchsafe) {
        for (int shift = 21; shift >= 0; shift -= 7) {
            out.append(static_cast<char>((size >> shift) & 0x7F));
        }
    } else {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.append(static_cast<char>((size >> shift) & 0xFF));
        }
    }
}

// The identifier is matched for the tag's own version; a frame without a match is carried as raw
// bytes instead of being decoded.
std::optional<TagField> fieldOf(QByteArrayView id, int version) {
    for (const TagField field : tag_field::all) {
        if (id == tag_field::frameId(field, version)) {
            return field;
        }
    }
    return std::nullopt;
}

// UTF-16 with a byte-order mark at the start and, optionally, at the start of every piece
// after a NUL: each mark sets the order of the units that follow.
std::optional<QString> markedUtf16(QByteArrayView bytes) {
    // Too short to hold a mark, so it counts as empty text and not as an error.
    if (bytes.size() < 2) {
        return QString();
    }
    bool little = false;
    if (at(bytes, 0) == 0xFF && at(bytes, 1) == 0xFE) {
        little = true;
    } else if (!(at(bytes, 0) == 0xFE && at(bytes, 1) == 0xFF)) {
        return std::nullopt;
    }
    QString text;
    text.reserve((bytes.size() - 2) / 2);
    bool pieceStart = false;
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = little
                                  ? static_cast<char16_t>(at(bytes, i) | (at(bytes, i + 1) << 8))
                                  : static_cast<char16_t>((at(bytes, i) << 8) | at(bytes, i + 1));
        if (pieceStart) {
            pieceStart = false;
            if (unit == 0xFEFF) {
                continue;
            }
            // The opposite mark, read in the current order, shows up as 0xFFFE; the order flips
            // for this piece and stays so until another mark changes it.
            if (unit == 0xFFFE) {
                little = !little;
                continue;
            }
        }
        // The NUL is still appended, because decode() splits the text on it afterwards.
        if (unit == 0) {
            pieceStart = true;
        }
        text.append(QChar(unit));
    }
    return text;
}

} // namespace

qint64 Id3::synchsafe(QByteArrayView bytes, qsizetype offset) {
    qint64 value = 0;
    for (qsizetype i = offset; i < offset + 4; ++i) {
        value = (value << 7) | (at(bytes, i) & 0x7F);
    }
    return value;
}

bool Id3::isFrameId(QByteArrayView id) {
    if (id.size() < 4) {
        return false;
    }
    for (qsizetype i = 0; i < 4; ++i) {
        const char c = id[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

bool Id3::isPicture(QByteArrayView frame) {
    return frame.size() >= 4 && frame.first(4) == QByteArrayView("APIC");
}

std::optional<QString> Id3::imageMime(QByteArrayView picture) {
    if (picture.size() >= 4 && at(picture, 0) == 0xFF && at(picture, 1) == 0xD8 &&
        at(picture, 2) == 0xFF) {
        return QStringLiteral("image/jpeg");
    }
    if (picture.size() >= 9 && at(picture, 0) == 0x89 && picture.sliced(1, 3) == "PNG") {
        return QStringLiteral("image/png");
    }
    return std::nullopt;
}

QString Id3::utf16(QByteArrayView bytes, bool littleEndian) {
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        text.append(QChar(littleEndian
                              ? static_cast<char16_t>(at(bytes, i) | (at(bytes, i + 1) << 8))
                              : static_cast<char16_t>((at(bytes, i) << 8) | at(bytes, i + 1))));
    }
    return text;
}

std::optional<QString> Id3::decode(QByteArrayView body) {
    if (body.isEmpty()) {
        return QString();
    }
    const QByteArrayView rest = body.sliced(1);
    QString text;
    switch (at(body, 0)) {
    case 0:
        text = QString::fromLatin1(rest);
        break;
    case 1: {
        std::optional<QString> marked = markedUtf16(rest);
        if (!marked) {
            return std::nullopt;
        }
        text = std::move(*marked);
        break;
    }
    case 2:
        text = utf16(rest, false);
        break;
    case 3:
        text = QString::fromUtf8(rest);
        break;
    default:
        return std::nullopt;
    }
    // Skipping empty pieces also removes terminators: "A", NUL, NUL, "B", NUL becomes "A; B".
    const QStringList pieces = text.split(QChar(u'\0'), Qt::SkipEmptyParts);
    return unicode_trim::trim(pieces.join(QStringLiteral("; ")));
}

std::optional<Id3> Id3::read(const QByteArray& file) {
    Id3 tag;
    if (file.size() < kHeader || !file.startsWith("ID3")) {
        return tag;
    }
    const QByteArrayView bytes(file);
    const int major = at(bytes, 3);
    const uchar flags = at(bytes, 5);
    if ((major != 3 && major != 4) || (flags & 0xC0) != 0 || !synchsafeBytes(bytes, 6)) {
        return std::nullopt;
    }
    // The stored size leaves out the header and the footer. Size bytes 00 00 02 01 mean 257, so
    // frames end at 267, and with a footer the audio starts at 277. The frame loop stops at `end`
    // so that the footer is not parsed as a frame.
    const qint64 end = kHeader + synchsafe(bytes, 6);
    const bool footer = major == 4 && (flags & 0x10) != 0;
    const qint64 size = end + (footer ? kHeader : 0);
    if (qint64{file.size()} < size) {
        return std::nullopt;
    }
    const uchar refused = major == 4 ? kV4FieldRefused : kV3FieldRefused;
    qint64 pos = kHeader;
    while (pos + kHeader <= end) {
        // A zero byte where an identifier would start marks the padding, which ends the frames.
        if (at(bytes, pos) == 0) {
            break;
        }
        const QByteArrayView id = bytes.sliced(pos, 4);
        if (!isFrameId(id)) {
            return std::nullopt;
        }
        if (major == 4 && !synchsafeBytes(bytes, pos + 4)) {
            return std::nullopt;
        }
        const qint64 n = major == 4 ? synchsafe(bytes, pos + 4) : bigEndian32(bytes, pos + 4);
        // A version 3 size can reach 2^32 - 1, so the sum is done in 64 bits. Passing this check
        // keeps the slices below inside the tag, and refusing zero means a frame always has a
        // body.
        if (n == 0 || pos + kHeader + n > end) {
            return std::nullopt;
        }
        if (const std::optional<TagField> field = fieldOf(id, major)) {
            // Only frames that are to be decoded need plain storage; the others keep their flags
            // and bytes as they are.
            if ((at(bytes, pos + 9) & refused) != 0) {
                return std::nullopt;
            }
            std::optional<QString> text = decode(bytes.sliced(pos + kHeader, n));
            if (!text) {
                return std::nullopt;
            }
            // When a field occurs more than once, the last frame's text replaces the earlier ones,
            // so a later write() stores just that one.
            tag.m_fields.insert(*field, std::move(*text));
        } else {
            tag.m_frames.append(Slice{pos, kHeader + n});
        }
        pos += kHeader + n;
    }
    tag.m_version = major;
    tag.m_tagSize = size;
    // The slices are offsets into this array, so it has to be kept together with them for
    // otherFrames() to work.
    tag.m_source = file;
    return tag;
}

QList<QByteArrayView> Id3::otherFrames() const {
    QList<QByteArrayView> frames;
    frames.reserve(m_frames.size());
    for (const Slice& slice : m_frames) {
        frames.append(QByteArrayView(m_source).sliced(slice.offset, slice.size));
    }
    return frames;
}

QByteArray Id3::frame(QByteArrayView id, QByteArrayView body) const {
    QByteArray out;
    out.reserve(kHeader + body.size());
    out.append(id.first(4));
    appendSize(out, body.size(), m_version == 4);
    out.append('\0');
    out.append('\0');
    out.append(body);
    return out;
}

QByteArray Id3::textFrame(QByteArrayView id, const QString& text) const {
    QByteArray body;
    if (m_version == 4) {
        body.append('\3');
        body.append(text.toUtf8());
        return frame(id, body);
    }
    bool ascii = true;
    for (const QChar c : text) {
        ascii = ascii && c.unicode() < 128;
    }
    // Latin-1 is used for pure ASCII only; a single character from 128 up moves the whole text to
    // UTF-16.
    if (ascii) {
        body.append('\0');
        body.append(text.toLatin1());
        return frame(id, body);
    }
    body.reserve(3 + text.size() * 2);
    // Encoding byte 1, then the mark FF FE, which announces the low byte first as the loop writes
    // it.
    body.append('\1');
    body.append('\xFF');
    body.append('\xFE');
    for (const QChar c : text) {
        body.append(static_cast<char>(c.unicode() & 0xFF));
        body.append(static_cast<char>(c.unicode() >> 8));
    }
    return frame(id, body);
}

bool Id3::carries(QByteArrayView frame, bool dropPictures) const {
    return !(dropPictures && isPicture(frame));
}

std::optional<QByteArray> Id3::write(const QByteArray& file, const QMap<TagField, QString>& texts,
                                     const std::optional<QByteArray>& cover,
                                     bool removeCover) const {
    std::optional<QString> mime;
    // The cover is checked before anything is built, as its type also goes into the picture frame.
    if (cover) {
        mime = imageMime(*cover);
        if (!mime) {
            return std::nullopt;
        }
    }
    if (qint64{file.size()} < m_tagSize) {
        return std::nullopt;
    }
    const bool dropPictures = cover.has_value() || removeCover;

    // Everything but the carried frames and the cover is small: build it, then size the whole
    // tag before the large parts are copied.
    QByteArray fieldFrames;
    QMap<TagField, QString> wanted;
    for (const TagField field : tag_field::all) {
        const QString text = unicode_trim::trim(texts.value(field));
        // Trimmed here because decode() trims too; the comparison at the end would otherwise fail
        // on outer blanks. Blank texts stay in `wanted` as empty strings, which equal the default
        // value of a field that is absent on reading back.
        wanted.insert(field, text);
        if (!text.isEmpty()) {
            fieldFrames.append(textFrame(tag_field::frameId(field, m_version), text));
        }
    }
    const QList<QByteArrayView> others = otherFrames();
    qint64 frameBytes = fieldFrames.size();
    qsizetype carried = 0;
    for (const QByteArrayView other : others) {
        if (carries(other, dropPictures)) {
            frameBytes += other.size();
            ++carried;
        }
    }
    QByteArray pictureHead;
    if (cover) {
        // The picture body opens with text encoding 0, the type ended by NUL, picture kind 3
        // (front cover) and an empty description. For JPEG that is 1 + 10 + 1 + 1 + 1 = 14 bytes
        // before the image data.
        pictureHead.append('\0');
        pictureHead.append(mime->toLatin1());
        pictureHead.append('\0');
        pictureHead.append('\3');
        pictureHead.append('\0');
        frameBytes += kHeader + pictureHead.size() + cover->size();
    }
    const qint64 body = frameBytes + kPadding;
    // Checked before the reserve and before the size is written, since a larger value would not
    // fit the 28 bits of the header.
    if (body > kMostTagBody) {
        return std::nullopt;
    }

    const QByteArrayView audio = QByteArrayView(file).sliced(m_tagSize);
    QByteArray out;
    out.reserve(kHeader + body + audio.size());
    out.append("ID3", 3);
    out.append(static_cast<char>(m_version));
    out.append('\0');
    out.append('\0');
    // The tag size is synchsafe in both versions, unlike frame sizes, and counts frames and
    // padding but not this header. The zero flags before it mean that a footer is not carried
    // over.
    appendSize(out, body, true);
    out.append(fieldFrames);
    for (const QByteArrayView other : others) {
        if (carries(other, dropPictures)) {
            // Raw copies stay valid because the new tag has the same version, and so the same size
            // encoding and flag layout.
            out.append(other);
        }
    }
    if (cover) {
        out.append("APIC", 4);
        appendSize(out, pictureHead.size() + cover->size(), m_version == 4);
        out.append('\0');
        out.append('\0');
        out.append(pictureHead);
        out.append(*cover);
    }
    out.append(QByteArray(kPadding, '\0'));
    out.append(audio);

    // The output is handed out only when it reads back as asked.
    const std::optional<Id3> back = read(out);
    // The audio is compared by length first, then byte for byte from where the new tag says it
    // starts.
    if (!back || qint64{out.size()} - back->m_tagSize != qint64{audio.size()} ||
        QByteArrayView(out).sliced(back->m_tagSize) != audio) {
        return std::nullopt;
    }
    for (const TagField field : tag_field::all) {
        // This also refuses texts that the format changes: "A", NUL, "B" would read back as "A;
        // B", so no output is returned.
        if (back->m_fields.value(field) != wanted.value(field)) {
            return std::nullopt;
        }
    }
    // A new cover counts as one more frame, since pictures are not among the decoded fields.
    if (back->m_frames.size() != carried + (cover ? 1 : 0)) {
        return std::nullopt;
    }
    return out;
}
