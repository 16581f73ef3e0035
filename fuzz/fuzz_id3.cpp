// ID3 tags: any file image reads without crashing or reading out of bounds, and a tag that reads
// is consistent (version 3 or 4, a size within the file, frames that match their size fields).
// Then a write with texts, a cover and the remove flag taken from the input: an output must read
// back with the same audio, the asked fields and no footer, unsynchronisation or extended
// header, and writing it again the same way gives the same bytes.

#include "app/music/id3.h"
#include "app/music/unicode_trim.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

qint64 frameSize(QByteArrayView frame, int version) {
    qint64 n = 0;
    for (qsizetype i = 4; i < 8; ++i) {
        const auto byte = static_cast<uchar>(frame[i]);
        n = version == 4 ? (n << 7) | (byte & 0x7F) : (n << 8) | byte;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Id3> tag = Id3::read(file);
    if (!tag) {
        return 0;
    }
    const bool hasTag = file.size() >= 10 && file.startsWith("ID3");
    check(tag->version() == 3 || tag->version() == 4);
    check(tag->tagSize() <= file.size());
    check((tag->tagSize() == 0) == !hasTag);
    for (const QByteArrayView frame : tag->otherFrames()) {
        check(frame.size() >= 10);
        check(frameSize(frame, tag->version()) == frame.size() - 10);
        check(frame.data() >= file.constData() &&
              frame.data() + frame.size() <= file.constData() + file.size());
    }

    // The inputs of the write, from the file's last bytes (the audio, usually).
    const QByteArrayView tail = QByteArrayView(file).last(std::min<qsizetype>(file.size(), 64));
    QMap<TagField, QString> texts;
    for (std::size_t i = 0; i < tag_field::all.size(); ++i) {
        const qsizetype from = qsizetype(i) * 8;
        if (from < tail.size()) {
            texts.insert(tag_field::all[i], QString::fromUtf8(tail.sliced(from).first(
                                                std::min<qsizetype>(8, tail.size() - from))));
        }
    }
    const uchar mode = tail.isEmpty() ? 0 : static_cast<uchar>(tail.back());
    std::optional<QByteArray> cover;
    if (mode & 1) {
        cover = ((mode & 2) ? QByteArray("\xFF\xD8\xFF\xE0", 4)
                            : QByteArray("\x89PNG\r\n\x1A\n\0", 9)) +
                tail.toByteArray();
    }
    const bool remove = (mode & 4) != 0;
    const std::optional<QByteArray> out = tag->write(file, texts, cover, remove);
    if (!out) {
        return 0;
    }
    const std::optional<Id3> back = Id3::read(*out);
    check(back.has_value());
    check(out->at(5) == 0);
    check(back->version() == tag->version());
    check(QByteArrayView(*out).sliced(back->tagSize()) ==
          QByteArrayView(file).sliced(tag->tagSize()));
    for (const TagField field : tag_field::all) {
        check(back->fields().value(field) == unicode_trim::trim(texts.value(field)));
    }
    check(back->write(*out, texts, cover, remove) == out);
    return 0;
}
