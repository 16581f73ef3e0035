// The ID3 tag reader and writer: the format's edge cases and hostile tags built byte by byte,
// files that mutagen wrote read against mutagen's and FFmpeg's reading, and writes checked by
// their audio's SHA-256 and by mutagen reading them back.

#include "app/music/id3.h"
#include "app/music/id3_genre.h"

#include "qt_print.h"

#include "support/case_name.h"
#include "support/media_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Packs n into four bytes of seven bits, highest first, so the top bit of each byte stays clear:
// 200 becomes 00 00 01 48, that is 1 * 128 + 72. Bits above the 28th are dropped without a word,
// so n must lie between 0 and 2^28 - 1.
QByteArray synchsafe(qint64 n) {
    QByteArray out;
    for (int shift = 21; shift >= 0; shift -= 7) {
        out.append(static_cast<char>((n >> shift) & 0x7F));
    }
    return out;
}

// Packs n into four full bytes, highest first: 300 becomes 00 00 01 2C. Below 128 this gives the
// same bytes as synchsafe(), so a mix-up of the two shows only with bodies of 128 bytes or more.
QByteArray bigEndian(quint32 n) {
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(static_cast<char>((n >> shift) & 0xFF));
    }
    return out;
}

// Builds a ten-byte header (id, size, two flag bytes) followed by the body. The size counts the
// body alone. Version 4 stores it synchsafe and version 3 as a plain number, so the version passed
// here has to agree with the one given to tag(). The flags are written as they are; the body is
// not changed to suit them.
QByteArray frame(const QByteArray& id, const QByteArray& body, int version = 4,
                 const QByteArray& flags = QByteArray(2, '\0')) {
    return id + (version == 4 ? synchsafe(body.size()) : bigEndian(quint32(body.size()))) + flags +
           body;
}

// Puts the ten-byte tag header before the frames and the zero padding. The header's size counts
// frames and padding but not itself: one 15-byte frame with the default padding gives 47. The
// flags only set the header byte, so a test that wants a footer has to append one.
QByteArray tag(const QList<QByteArray>& frames, int version = 4, char flags = 0, int padding = 32) {
    QByteArray body = frames.join() + QByteArray(padding, '\0');
    return "ID3" + QByteArray(1, char(version)) + QByteArray(1, '\0') + QByteArray(1, flags) +
           synchsafe(body.size()) + body;
}

// Starts like an MPEG audio frame and not with "ID3", so on its own it is a file without a tag.
// Put behind a tag, its 604 bytes show whether reading and writing stop at the right place.
const QByteArray kAudio = QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(600, 'a');
// The two pictures are a signature and filler. That is enough for choosing a MIME type, but
// neither can be decoded.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'j');
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(50, 'p');

// Gives nullopt both for a tag that could not be read and for a field that is not there. A field
// that is there with no text gives an empty string, so the tests can tell absent from empty.
std::optional<QString> fieldOf(const std::optional<Id3>& tag, TagField field) {
    if (!tag || !tag->fields().contains(field)) {
        return std::nullopt;
    }
    return tag->fields().value(field);
}

// Lists the ids in the order of the frames and keeps repeats, so a comparison checks order and
// number too. Each view starts at the frame's header, which is why its first four bytes are the
// id.
QList<QByteArray> idsOf(const Id3& tag) {
    QList<QByteArray> ids;
    for (const QByteArrayView frame : tag.otherFrames()) {
        ids.append(frame.first(4).toByteArray());
    }
    return ids;
}

// A file without a tag is not an error: it reads as an empty version 3 tag of size 0, which
// write() can then fill. The second input has nine bytes, one short of a whole header, and so
// counts as no tag rather than a damaged one.
TEST(Id3Read, NoTag) {
    for (const QByteArray& file : {QByteArray(), QByteArray("ID3\x04\0\0\0\0", 9), kAudio}) {
        const std::optional<Id3> tag = Id3::read(file);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->version(), 3);
        EXPECT_EQ(tag->tagSize(), 0);
        EXPECT_TRUE(tag->fields().isEmpty());
        EXPECT_EQ(tag->otherFrameCount(), 0);
    }
}

TEST(Id3Read, Fields) {
    // A text of nullopt means that the field must be absent; QString() means present but empty.
    struct Case {
        const char* name;
        QByteArray file;
        TagField field;
        std::optional<QString> text;
    };
    // The byte arrays carry explicit lengths because they contain NULs. Some literals are split to
    // end an escape early: without the split, "\x03a" would be one hex escape, and "\01999" would
    // begin with byte 1 instead of NUL and a '1'. In the surrogate case the little-endian bytes 3D
    // D8 00 DE are the units D83D and DE00, which together make U+1F600.
    const std::vector<Case> cases{
        {"UTF-16 little-endian with a mark",
         tag({frame("TPE1", QByteArray("\x01\xFF\xFE"
                                       "A\0b\0c\0",
                                       9))}),
         TagField::artist, u"Abc"_s},
        {"UTF-16 big-endian with a mark", tag({frame("TPE1", QByteArray("\x01\xFE\xFF\0A\0b", 7))}),
         TagField::artist, u"Ab"_s},
        {"encoding 2 is big-endian", tag({frame("TPE1", QByteArray("\x02\0A\0b", 5))}),
         TagField::artist, u"Ab"_s},
        {"Latin-1 values at NUL", tag({frame("TCON", QByteArray("\0Rock\0Pop\0", 10))}),
         TagField::genre, u"Rock; Pop"_s},
        {"UTF-8, malformed becomes U+FFFD",
         tag({frame("TIT2", QByteArray("\x03"
                                       "a\xC3",
                                       3))}),
         TagField::title, u"a\uFFFD"_s},
        {"a mark per value, in either order",
         tag({frame("TCON",
                    QByteArray("\x01\xFF\xFER\0k\0\0\0\xFE\xFF\0P\0p\0\0\xFF\xFEJ\0", 21))}),
         TagField::genre, u"Rk; Pp; J"_s},
        {"a final odd byte is ignored",
         tag({frame("TIT2", QByteArray("\x01\xFF\xFE"
                                       "A\0B",
                                       6))}),
         TagField::title, u"A"_s},
        {"a surrogate pair is one character",
         tag({frame("TIT2", QByteArray("\x01\xFF\xFE\x3D\xD8\x00\xDE", 7))}), TagField::title,
         u"\U0001F600"_s},
        {"one byte after encoding 1 is empty", tag({frame("TIT2", QByteArray("\x01\xFF", 2))}),
         TagField::title, QString()},
        {"trimmed, the mark too", tag({frame("TIT2", QByteArray("\x03 \xEF\xBB\xBFSong\t", 10))}),
         TagField::title, u"Song"_s},
        {"the later duplicate wins",
         tag({frame("TIT2", QByteArray("\0one", 4)), frame("TIT2", QByteArray("\0two", 4))}),
         TagField::title, u"two"_s},
        {"v3 year is TYER",
         tag({frame("TYER",
                    QByteArray("\0"
                               "1999",
                               5),
                    3)},
             3),
         TagField::year, u"1999"_s},
        {"v4 year is TDRC",
         tag({frame("TDRC", QByteArray("\0"
                                       "2001",
                                       5))}),
         TagField::year, u"2001"_s},
        {"TYER in v4 is another frame",
         tag({frame("TYER", QByteArray("\0"
                                       "1999",
                                       5))}),
         TagField::year, std::nullopt},
        {"status flags are ignored",
         tag({frame("TIT2", QByteArray("\0x", 2), 4, QByteArray("\x60\x00", 2))}), TagField::title,
         u"x"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The audio follows directly, so a reader that ran past the tag's end would meet bytes
        // that are no frame.
        const std::optional<Id3> read = Id3::read(c.file + kAudio);
        ASSERT_TRUE(read);
        EXPECT_EQ(fieldOf(read, c.field), c.text);
        // The tag's size takes in its header and padding, so it is also the offset at which the
        // audio begins.
        EXPECT_EQ(read->tagSize(), c.file.size());
    }
}

TEST(Id3Read, FooterAddsTen) {
    QByteArray file = tag({frame("TIT2", QByteArray("\3Song", 5))}, 4, 0x10);
    // The number stored in the header: a 15-byte title frame and 32 bytes of padding make 47.
    const qint64 s = file.size() - 10;
    // The footer repeats the header's version, flags and size behind its own mark "3DI". The
    // stored size does not count it, so the whole tag takes 47 + 10 + 10 = 67 bytes.
    file += "3DI" + file.mid(3, 7);
    const std::optional<Id3> read = Id3::read(file + kAudio);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tagSize(), s + 20);
    const std::optional<QByteArray> out = read->write(file + kAudio, {{TagField::title, u"New"_s}});
    ASSERT_TRUE(out);
    // Writing leaves the footer out: padding runs right up to the audio, with no "3DI" between
    // them, and the flag byte is cleared to match.
    EXPECT_TRUE(out->endsWith(QByteArray(512, '\0') + kAudio));
    EXPECT_EQ(out->at(5), '\0');
}

// Here read() must give nullopt, unlike NoTag, where it gives an empty tag. The difference matters
// to a caller: a tag that is there but not understood must not be taken for a missing one and have
// a second tag put in front of it.
TEST(Id3Read, Unreadable) {
    const QByteArray title = frame("TIT2", QByteArray("\3Song", 5));
    // "Shorter than the size" states 8 * 128 = 1024 bytes, but only 100 zeros and 604 bytes of
    // audio follow. "Frame past the tag" has no padding and claims 100 bytes; the audio behind it
    // could supply them, so the frame has to be measured against the tag's end and not the file's.
    // The flag cases set bits in the second flag byte, whose meaning differs between versions 3
    // and 4: 0x40 is encryption in one and grouping in the other.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"version 2", tag({title}, 2)},
        {"version 5", tag({title}, 5)},
        {"unsynchronisation", tag({title}, 4, char(0x80))},
        {"extended header", tag({title}, 4, 0x40)},
        {"size byte 0x80", QByteArray("ID3\4\0\0\0\0\x80\0", 10) + QByteArray(200, '\0')},
        {"shorter than the size", QByteArray("ID3\4\0\0\0\0\x08\0", 10) + QByteArray(100, '\0')},
        {"lower-case id", tag({frame("TiT2", QByteArray("\3x", 2))})},
        {"size zero", tag({frame("TXXX", QByteArray())})},
        {"frame past the tag",
         tag({"TIT2" + synchsafe(100) + QByteArray(2, '\0') + "\3x"}, 4, 0, 0)},
        {"v4 frame size byte 0x80", tag({QByteArray("TIT2\0\0\x80\x02\0\0\3x", 12)}, 4, 0, 0)},
        {"v3 size 0xFFFFFFFF", tag({QByteArray("TIT2\xFF\xFF\xFF\xFF\0\0\0x", 12)}, 3)},
        {"v3 compressed title",
         tag({frame("TIT2", QByteArray("\0x", 2), 3, QByteArray("\0\x80", 2))}, 3)},
        {"v3 encrypted title",
         tag({frame("TIT2", QByteArray("\0x", 2), 3, QByteArray("\0\x40", 2))}, 3)},
        {"v3 grouped title",
         tag({frame("TIT2", QByteArray("\2\0x", 3), 3, QByteArray("\0\x20", 2))}, 3)},
        {"v4 grouped title",
         tag({frame("TIT2", QByteArray("\2\3Tune", 6), 4, QByteArray("\0\x40", 2))})},
        {"v4 data-length title",
         tag({frame("TIT2", QByteArray("\0\0\0\2\3x", 6), 4, QByteArray("\0\x01", 2))})},
        {"v4 compressed title",
         tag({frame("TIT2", QByteArray("\3x", 2), 4, QByteArray("\0\x08", 2))})},
        {"UTF-16 without a mark", tag({frame("TPE1", QByteArray("\1A\0b\0", 5))})},
        {"encoding 4", tag({frame("TPE1", QByteArray("\4x", 2))})},
        {"encoding 255", tag({frame("TPE1", QByteArray("\xFFx", 2))})},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_FALSE(Id3::read(file + kAudio).has_value()) << name;
    }
    // The footer flag wants 10 more bytes than the file has.
    EXPECT_FALSE(Id3::read(tag({title}, 4, 0x10) + QByteArray("3DI\4\0\x10", 6)).has_value());
    // With all ten bytes there the tag reads, although this footer states size 0 and the header
    // 47: the two sizes need not agree. No audio is appended in this pair, since it would fill the
    // gap left by the short footer.
    EXPECT_TRUE(
        Id3::read(tag({title}, 4, 0x10) + QByteArray("3DI\4\0\x10\0\0\0\0", 10)).has_value());
}

// Frames that are not fields keep their bytes, header included, even with format flags that make a
// title unreadable. Anything the reader does not interpret can thus be written back unchanged.
TEST(Id3Read, OtherFramesAreCarriedRaw) {
    // Flags 0x09 mean compressed with a data length. The content is no real zlib stream, so this
    // frame would not survive an attempt to unpack it.
    const QByteArray compressed =
        frame("TXXX", QByteArray("\0\0\0\5zlib!", 9), 4, QByteArray("\0\x09", 2));
    // The chapter has a TIT2 frame inside its body. It has to stay part of the chapter's bytes and
    // not become a frame of the tag.
    const QByteArray chapter =
        frame("CHAP", QByteArray("ch1\0\0\0\0\0\0\0\x10\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 20) +
                          frame("TIT2", QByteArray("\3Intro", 6)));
    const QByteArray grouped = frame("COMM", QByteArray("\2\0engx", 6), 4, QByteArray("\0\x40", 2));
    const QByteArray file =
        tag({frame("TIT2", QByteArray("\3T", 2)), compressed, chapter, grouped});
    const std::optional<Id3> read = Id3::read(file + kAudio);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->otherFrameCount(), 3);
    EXPECT_EQ(read->otherFrames().at(0), compressed);
    EXPECT_EQ(read->otherFrames().at(1), chapter);
    EXPECT_EQ(read->otherFrames().at(2), grouped);
    // The frames are slices of the bytes read, not copies.
    const QByteArray whole = file + kAudio;
    const std::optional<Id3> again = Id3::read(whole);
    ASSERT_TRUE(again);
    // Ten bytes of tag header and twelve of the title frame (ten of header, two of body) come
    // before the first carried frame.
    EXPECT_EQ(again->otherFrames().at(0).data(), whole.constData() + 10 + 12);
}

TEST(Id3Read, HostileSizesDoNotAllocate) {
    // S = 2^28 - 1 on a 1 KiB file, and a v3 frame claiming 0xFFFFFFFF bytes: refused at once.
    QByteArray huge("ID3\4\0\0\x7F\x7F\x7F\x7F", 10);
    // Makes the file 1024 bytes long, while its header claims 268435455.
    huge += QByteArray(1014, '\0');
    EXPECT_FALSE(Id3::read(huge));
    // A 100 MiB picture reads without a copy and fast.
    QByteArray big = tag({frame("TIT2", QByteArray("\3T", 2)),
                          "APIC" + synchsafe(100 * 1024 * 1024) + QByteArray(2, '\0')},
                         4, 0, 0);
    // The APIC header above already claims 100 MiB, and with a padding of 0 these bytes land
    // directly behind it as its body. The tag header still holds the 22 bytes that tag() counted,
    // so its size at offset 6 is rewritten next, to 104857622.
    big.resize(big.size() + 100 * 1024 * 1024, 'x');
    // The size field already counts the picture.
    big.replace(6, 4, synchsafe(big.size() - 10));
    QElapsedTimer clock;
    // The clock starts after the large array is built, so the limit below covers the reading and
    // not the set-up.
    clock.start();
    const std::optional<Id3> read = Id3::read(big);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->otherFrameCount(), 1);
    EXPECT_EQ(read->otherFrames().at(0).data(), big.constData() + 10 + 12);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(Id3Write, EdgeCases) {
    // No tag: a version 3 tag in front of the unchanged bytes.
    const QByteArray nine("123456789", 9);
    // write() takes the same bytes that read() was given, since the audio to keep comes from them.
    const std::optional<QByteArray> small =
        Id3::read(nine)->write(nine, {{TagField::title, u"Song"_s}});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->left(5), QByteArray("ID3\3\0", 5));
    EXPECT_TRUE(small->endsWith(QByteArray(512, '\0') + nine));
    // Plain ASCII is stored with encoding 0 in version 3.
    EXPECT_TRUE(small->contains(frame("TIT2", QByteArray("\0Song", 5), 3)));

    const QByteArray v3 = tag({frame("TPE1", QByteArray("\0x", 2), 3)}, 3) + kAudio;
    const std::optional<QByteArray> bjork =
        Id3::read(v3)->write(v3, {{TagField::artist, u"Björk"_s}, {TagField::title, u"Song"_s}});
    ASSERT_TRUE(bjork);
    // The ö exists in Latin-1 (F6), yet the whole text goes out as encoding 1, little-endian with
    // a mark: 1 + 2 + 5 * 2 = 13 bytes. The title beside it stays at encoding 0, so the choice is
    // made per frame.
    EXPECT_TRUE(bjork->contains(frame("TPE1",
                                      QByteArray("\1\xFF\xFE"
                                                 "B\0j\0\xF6\0r\0k\0",
                                                 13),
                                      3)));
    EXPECT_TRUE(bjork->contains(frame("TIT2", QByteArray("\0Song", 5), 3)));
    // Title before artist: the fields' order.
    EXPECT_LT(bjork->indexOf("TIT2"), bjork->indexOf("TPE1"));

    // In a version 4 tag the same name is written as UTF-8 with encoding 3; the tag keeps the
    // version it was read with.
    const QByteArray v4 = tag({frame("TPE1", QByteArray("\3x", 2))}) + kAudio;
    const std::optional<QByteArray> utf8 =
        Id3::read(v4)->write(v4, {{TagField::artist, u"Björk"_s}});
    ASSERT_TRUE(utf8);
    EXPECT_TRUE(utf8->contains(frame("TPE1", "\3" + u"Björk"_s.toUtf8())));
}

TEST(Id3Write, FieldsAndCarriedFrames) {
    const QByteArray txxx = frame("TXXX", QByteArray("\0gain\0-1 dB", 11));
    const QByteArray comm = frame("COMM", QByteArray("\0engx\0hello", 11));
    // TYER is the year only in version 3. In this version 4 tag it is carried like any unknown
    // frame, beside the TDRC that holds the year.
    const QByteArray tyer = frame("TYER", QByteArray("\0"
                                                     "1990",
                                                     5));
    // The picture's head is encoding, MIME type with NUL, picture type and an empty description: 1
    // + 11 + 1 + 1 = 14 bytes. Type 3 is the front cover and type 4, used below, the back cover.
    const QByteArray apic1 = frame("APIC", QByteArray("\0image/jpeg\0\3\0", 14) + kJpeg);
    const QByteArray apic2 = frame("APIC", QByteArray("\0image/png\0\4\0", 13) + kPng);
    const QByteArray file = tag({txxx, frame("TALB", QByteArray("\3Old", 4)), apic1, comm,
                                 frame("TDRC", QByteArray("\3"
                                                          "2000",
                                                          5)),
                                 tyer, apic2}) +
                            kAudio;
    const std::optional<Id3> read = Id3::read(file);
    ASSERT_TRUE(read);

    const std::optional<QByteArray> kept = read->write(
        file,
        {{TagField::genre, u"  Rock "_s}, {TagField::album, u""_s}, {TagField::year, u"2001"_s}});
    ASSERT_TRUE(kept);
    const std::optional<Id3> back = Id3::read(*kept);
    ASSERT_TRUE(back);
    EXPECT_EQ(fieldOf(back, TagField::genre), u"Rock"_s);
    // The frame is gone, not left behind with no text; fieldOf() would give an empty string for
    // that.
    EXPECT_EQ(fieldOf(back, TagField::album), std::nullopt);
    EXPECT_EQ(fieldOf(back, TagField::year), u"2001"_s);
    // Without a new cover both pictures stay, and the carried frames keep their order. The old
    // TYER stays at 1990 although the year is now 2001.
    EXPECT_EQ(back->otherFrames(), (QList<QByteArrayView>{txxx, apic1, comm, tyer, apic2}));
    // Fields are written before carried frames, even though TXXX came first in the file.
    EXPECT_LT(kept->indexOf("TDRC"), kept->indexOf("TXXX"));

    // A new cover replaces both pictures with one at the end.
    const std::optional<QByteArray> covered = read->write(file, {}, kJpeg);
    ASSERT_TRUE(covered);
    const std::optional<Id3> coveredBack = Id3::read(*covered);
    ASSERT_TRUE(coveredBack);
    EXPECT_EQ(idsOf(*coveredBack), (QList<QByteArray>{"TXXX", "COMM", "TYER", "APIC"}));
    EXPECT_EQ(coveredBack->otherFrames().last(),
              frame("APIC", QByteArray("\0image/jpeg\0\3\0", 14) + kJpeg));
    // The map given to write() is the complete set of fields and not a list of changes: with an
    // empty map the album and the year of the file disappear. A caller that changes one field has
    // to pass the others along.
    EXPECT_TRUE(coveredBack->fields().isEmpty());

    // The last argument removes the pictures when no cover is given. Without it, an absent cover
    // means that the pictures stay.
    const std::optional<QByteArray> removed = read->write(file, {}, std::nullopt, true);
    ASSERT_TRUE(removed);
    EXPECT_EQ(idsOf(*Id3::read(*removed)), (QList<QByteArray>{"TXXX", "COMM", "TYER"}));

    const std::optional<QByteArray> png = read->write(file, {}, kPng);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->contains("image/png"));
    // A cover that is neither JPEG nor PNG makes the whole write fail instead of being left out. A
    // PNG signature cut to seven bytes fares the same.
    EXPECT_FALSE(read->write(file, {}, QByteArray("GIF89a", 6) + QByteArray(20, 'g')));
    EXPECT_FALSE(read->write(file, {}, QByteArray("\x89PNG\r\n\x1A", 7)));
    // A text that cannot come back as written (a NUL splits it) is refused by the self-check.
    EXPECT_FALSE(read->write(file, {{TagField::title, u"a\0b"_s}}));
}

// Pins the shortest input for each type: a JPEG needs four bytes although three already match, and
// a PNG needs one byte beyond its eight-byte signature.
TEST(Id3Write, MimeSniffing) {
    EXPECT_EQ(Id3::imageMime(QByteArray("\xFF\xD8\xFF\xE0", 4)), u"image/jpeg"_s);
    EXPECT_EQ(Id3::imageMime(QByteArray("\xFF\xD8\xFF", 3)), std::nullopt);
    EXPECT_EQ(Id3::imageMime(QByteArray("\x89PNG\r\n\x1A\n\0", 9)), u"image/png"_s);
    EXPECT_EQ(Id3::imageMime(QByteArray("\x89PNG\r\n\x1A\n", 8)), std::nullopt);
    EXPECT_EQ(Id3::imageMime(QByteArray("GIF89a", 6)), std::nullopt);
}

// Fills a tag to the last byte that its size field can express. Head, cover and 512 bytes of
// padding add up to kMostTagBody: 24 + 268434919 + 512 = 268435455.
TEST(Id3Write, TagSizeBound) {
    const std::optional<Id3> empty = Id3::read(kAudio);
    ASSERT_TRUE(empty);
    // The APIC frame is 10 + 14 bytes of head ("\0image/jpeg\0\3\0") + the picture.
    const qint64 head = 10 + 14;
    QByteArray cover(Id3::kMostTagBody - 512 - head, '\0');
    // Zeros alone would be refused as an unknown picture type, and the test would fail for a
    // reason other than size.
    cover.replace(0, 4, kJpeg.left(4));
    const std::optional<QByteArray> fits = empty->write(kAudio, {}, cover);
    ASSERT_TRUE(fits);
    // Four bytes of 7F are 2^28 - 1, the largest synchsafe number.
    EXPECT_EQ(fits->mid(6, 4), QByteArray("\x7F\x7F\x7F\x7F", 4));
    EXPECT_TRUE(fits->endsWith(kAudio));
    cover.append('\0');
    // One byte more is refused; the padding is not shortened to make room.
    EXPECT_FALSE(empty->write(kAudio, {}, cover));
}

// ---- genre references of the ID3v1 table ----

struct GenreCase {
    // Becomes part of the test's name, where gtest allows no spaces or punctuation, so it is
    // written as one word.
    const char* name;
    QString text;
    QString shown;
};

class Id3GenreNames : public ::testing::TestWithParam<GenreCase> {};

TEST_P(Id3GenreNames, ReadAsTheTablesNameOrStayAsTheyAre) {
    EXPECT_EQ(Id3Genre::named(GetParam().text), GetParam().shown);
}

// Each piece between semicolons is looked up by itself, and a piece that is not understood stays
// as it is. "(17)" and "8" are codes, while "80s" is not a number throughout. "(17)Rock" gives one
// Rock, not two. 191 is the last known code, so 192 stays a number. "(0000000017)" stays too,
// although its value is 17: the length of the digits counts, not just their value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Id3GenreNames,
    ::testing::Values(GenreCase{"AReference", u"(17)"_s, u"Rock"_s},
                      GenreCase{"ARefinedReference", u"(17)Rock"_s, u"Rock"_s},
                      GenreCase{"ABareNumber", u"8"_s, u"Jazz"_s},
                      GenreCase{"TheFirstAndTheLastCode", u"(0); (191)"_s, u"Blues; Psybient"_s},
                      GenreCase{"EachPieceOnItsOwn", u"Pop; (17); ジャズ"_s,
                                u"Pop; Rock; ジャズ"_s},
                      GenreCase{"BeyondTheTable", u"(192); 300"_s, u"(192); 300"_s},
                      GenreCase{"AnEscapedParenthesis", u"((17)"_s, u"((17)"_s},
                      GenreCase{"AnUnclosedReference", u"(17"_s, u"(17"_s},
                      GenreCase{"ANumberBeforeText", u"80s"_s, u"80s"_s},
                      GenreCase{"ALongNumber", u"(0000000017)"_s, u"(0000000017)"_s},
                      GenreCase{"Empty", u""_s, u""_s}),
    testing_support::CaseName{});

// ---- against mutagen and FFmpeg ----

const QString kOracle = QStringLiteral(ID3_ORACLE);

// Runs a program to its end, for 60 seconds at most, and returns what it printed. Failure to
// start, a timeout, a crash or a non-zero exit marks the test as failed and returns nothing. The
// test itself goes on, so callers have to cope with empty output. ADD_FAILURE is used because
// gtest's ASSERT macros cannot stand in a function that returns a value.
QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

// The script prints an object with "version", "texts" (frame id to a list of values) and "ids".
// After a failed run the object is empty, so the comparisons that follow fail as well.
QJsonObject mutagenRead(const QString& path) {
    return QJsonDocument::fromJson(run(u"/usr/bin/python3"_s, {kOracle, u"read"_s, path})).object();
}

// A file that cannot be opened looks like an empty one, and an empty file is a valid input to
// Id3::read(). The reading test therefore checks for empty bytes first.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hashes what lies behind the tag, so two files compare equal when their audio does, whatever the
// size of their tags. tagSize must not exceed the file's size, as sliced() requires.
QByteArray audioHash(const QByteArray& file, qint64 tagSize) {
    return QCryptographicHash::hash(QByteArrayView(file).sliced(tagSize),
                                    QCryptographicHash::Sha256);
}

// FFmpeg's names of the fields.
QString ffmpegKey(TagField field) {
    // Without a default case a compiler can warn when a TagField is added and not named here.
    switch (field) {
    case TagField::title:
        return u"title"_s;
    case TagField::artist:
        return u"artist"_s;
    case TagField::album:
        return u"album"_s;
    case TagField::albumArtist:
        return u"album_artist"_s;
    case TagField::genre:
        return u"genre"_s;
    case TagField::year:
        return u"date"_s;
    case TagField::track:
        return u"track"_s;
    }
    return {};
}

class Id3Oracle : public ::testing::Test {
protected:
    // Runs before each test, in a new folder: it makes one second of sound as the base file and
    // then asks the script for its case names. A failed assertion here keeps the test's body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        testing_support::MediaFixtures fixtures(m_dir.path());
        // The id3v2_version of 0 keeps FFmpeg from writing a tag of its own, so what stands before
        // the audio comes from the script.
        m_base = fixtures.make(u"base.mp3"_s,
                               {u"-f"_s, u"lavfi"_s, u"-i"_s,
                                u"sine=frequency=440:sample_rate=44100"_s, u"-t"_s, u"1"_s,
                                u"-c:a"_s, u"libmp3lame"_s, u"-id3v2_version"_s, u"0"_s});
        ASSERT_FALSE(m_base.isEmpty());
        const QString names = QString::fromUtf8(run(u"/usr/bin/python3"_s, {kOracle, u"cases"_s}));
        m_cases = names.split(u'\n', Qt::SkipEmptyParts);
        // Both tests loop over this list; if it came back empty, they would pass without checking
        // anything.
        ASSERT_GE(m_cases.size(), 20);
    }

    // Has the script put the named tag on a copy of the base file. The path is returned even when
    // the script fails; run() has then recorded the failure.
    QString make(const QString& name) {
        const QString out = m_dir.filePath(name + u".mp3"_s);
        run(u"/usr/bin/python3"_s, {kOracle, u"make"_s, name, m_base, out});
        return out;
    }

    QTemporaryDir m_dir;
    QString m_base;
    QStringList m_cases;
};

// Cases that Id3 refuses to read. The names have to match those the script lists. The reading test
// expects nullopt for them and the writing test passes over them.
const QStringList kRejected{u"v22"_s,
                            u"unsync"_s,
                            u"extended_header"_s,
                            u"v24_compressed_title"_s,
                            u"v24_grouped_title"_s,
                            u"v23_grouped_title"_s};

TEST_F(Id3Oracle, ReadsAsMutagenAndFfmpegDo) {
    for (const QString& name : m_cases) {
        SCOPED_TRACE(name.toStdString());
        const QString path = make(name);
        const QByteArray bytes = fileBytes(path);
        ASSERT_FALSE(bytes.isEmpty());
        const std::optional<Id3> ours = Id3::read(bytes);
        if (kRejected.contains(name)) {
            EXPECT_FALSE(ours.has_value());
            continue;
        }
        ASSERT_TRUE(ours.has_value());
        const QJsonObject theirs = mutagenRead(path);
        EXPECT_EQ(ours->version(), theirs.value(u"version"_s).toInt());
        const QJsonObject texts = theirs.value(u"texts"_s).toObject();
        QList<QByteArray> fieldIds;
        for (const TagField field : tag_field::all) {
            // The id depends on the version, as with TYER and TDRC for the year, so it is looked
            // up for the version just read. The ids are also collected, to leave the fields out of
            // the list of other frames below.
            const QByteArray id = tag_field::frameId(field, ours->version());
            fieldIds.append(id);
            const QJsonValue values = texts.value(QString::fromLatin1(id));
            // Undefined means that mutagen has no such frame. An empty text arrives as a value and
            // goes on to the comparison below.
            if (values.isUndefined()) {
                EXPECT_EQ(fieldOf(ours, field), std::nullopt) << id.toStdString();
                continue;
            }
            QStringList joined;
            for (const QJsonValue& value : values.toArray()) {
                joined.append(value.toString());
            }
            EXPECT_EQ(fieldOf(ours, field), joined.join(u"; "_s)) << id.toStdString();
        }
        QList<QByteArray> otherIds;
        for (const QJsonValue& id : theirs.value(u"ids"_s).toArray()) {
            // A year frame of the other version is not in fieldIds, so it is expected among the
            // other frames, as Id3 treats it.
            if (!fieldIds.contains(id.toString().toLatin1())) {
                otherIds.append(id.toString().toLatin1());
            }
        }
        EXPECT_EQ(idsOf(*ours), otherIds);

        // FFmpeg keeps only the first of several values.
        const QJsonObject ffmpeg =
            QJsonDocument::fromJson(
                run(u"ffprobe"_s, {u"-v"_s, u"quiet"_s, u"-show_entries"_s, u"format_tags"_s,
                                   u"-of"_s, u"json"_s, path}))
                .object()
                .value(u"format"_s)
                .toObject()
                .value(u"tags"_s)
                .toObject();
        // Goes through the fields that Id3 found, so further tags that FFmpeg reports do not
        // matter.
        for (auto it = ours->fields().cbegin(); it != ours->fields().cend(); ++it) {
            // "Rock; Pop" is cut to "Rock" before comparing. A single value that has "; " inside
            // it would be cut in the same way.
            EXPECT_EQ(it.value().split(u"; "_s).first(),
                      ffmpeg.value(ffmpegKey(it.key())).toString())
                << ffmpegKey(it.key()).toStdString();
        }
    }
}

TEST_F(Id3Oracle, WritesKeepTheAudioAndReadBack) {
    // The artist mixes Cyrillic and Chinese, which Latin-1 cannot hold, so the Unicode encodings
    // of both versions are put to use. The album is left out on purpose for the TALB check below.
    const QMap<TagField, QString> texts{{TagField::title, u"Nouveau titre"_s},
                                        {TagField::artist, u"Мёртвый 猫"_s},
                                        {TagField::genre, u"Jazz"_s},
                                        {TagField::year, u"2024"_s},
                                        {TagField::track, u"7"_s}};
    for (const QString& name : m_cases) {
        if (kRejected.contains(name)) {
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        const QString path = make(name);
        const QByteArray bytes = fileBytes(path);
        const std::optional<Id3> ours = Id3::read(bytes);
        ASSERT_TRUE(ours);
        const QList<QByteArray> before = idsOf(*ours);
        for (const std::optional<QByteArray>& cover :
             {std::optional<QByteArray>(), std::optional(kJpeg)}) {
            // Both rounds start from the tag as first read, so the one with a cover does not build
            // on the one without.
            const std::optional<QByteArray> out = ours->write(bytes, texts, cover);
            ASSERT_TRUE(out);
            const std::optional<Id3> back = Id3::read(*out);
            ASSERT_TRUE(back);
            // Each file is hashed from the end of its own tag, since the new tag seldom has the
            // old one's length.
            EXPECT_EQ(audioHash(*out, back->tagSize()), audioHash(bytes, ours->tagSize()));
            const QString written = m_dir.filePath(u"written.mp3"_s);
            QFile file(written);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(*out);
            // Closing flushes the buffered bytes; the script run next could otherwise find a file
            // that is cut short.
            file.close();
            const QJsonObject theirs = mutagenRead(written);
            const QJsonObject read = theirs.value(u"texts"_s).toObject();
            for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
                const QString id =
                    QString::fromLatin1(tag_field::frameId(it.key(), ours->version()));
                EXPECT_EQ(read.value(id).toArray().at(0).toString(), it.value())
                    << id.toStdString();
            }
            // No album was passed, so an album that the case had must be gone.
            EXPECT_TRUE(read.value(u"TALB"_s).isUndefined());
            QList<QByteArray> expected;
            for (const QByteArray& id : before) {
                // With a new cover the old pictures are dropped wherever they stood, and one APIC
                // is expected at the end. Without one they keep their places.
                if (!cover || id != "APIC") {
                    expected.append(id);
                }
            }
            if (cover) {
                expected.append("APIC");
            }
            EXPECT_EQ(idsOf(*back), expected);
            // Writing what was written with the same texts gives the same bytes.
            EXPECT_EQ(back->write(*out, texts, cover), out);
        }
    }
}

} // namespace
} // namespace music_test
