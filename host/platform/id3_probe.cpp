/*
 * Reads just the tag at the start of the file, has it parsed, and lays its non-empty text fields
 * over what the probe already holds. A file that cannot be opened, has no tag or exceeds the size
 * limit leaves the probe untouched.
 */
#include "host/platform/id3_probe.h"

#include "app/music/id3.h"
#include "app/music/id3_genre.h"

#include <QFile>

namespace {

constexpr qint64 kHeader = 10;
constexpr qint64 kFooter = 10;

// The bytes of the tag at the start of the file (all the reader needs); none without a tag.
std::optional<QByteArray> tagBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray header = file.read(kHeader);
    if (header.size() < kHeader || !header.startsWith("ID3")) {
        return std::nullopt;
    }
    // Only version 4 tags can carry a footer, marked by flag 0x10, and the stored size does not
    // count it.
    const qint64 footer = header.at(3) == 4 && (header.at(5) & 0x10) != 0 ? kFooter : 0;
    // Synchsafe bytes hold seven bits each: 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the tag takes
    // 267 bytes, or 277 with a footer.
    const qint64 size = kHeader + Id3::synchsafe(header, 6) + footer;
    // Checked before the body is read, so an oversized tag costs only its header.
    if (size > Id3Probe::kMostTagBytes) {
        return std::nullopt;
    }
    return header + file.read(size - kHeader);
}

void take(std::optional<QString>& into, const std::optional<QString>& text) {
    if (text && !text->isEmpty()) {
        into = text;
    }
}

} // namespace

void Id3Probe::apply(const QString& path, MediaProbe& probe) {
    const std::optional<QByteArray> bytes = tagBytes(path);
    const std::optional<Id3> tag = bytes ? Id3::read(*bytes) : std::nullopt;
    if (!tag) {
        return;
    }
    const auto field = [&](TagField name) -> std::optional<QString> {
        const auto found = tag->fields().constFind(name);
        return found != tag->fields().cend() ? std::optional(*found) : std::nullopt;
    };
    take(probe.title, field(TagField::title));
    take(probe.artist, field(TagField::artist));
    take(probe.album, field(TagField::album));
    take(probe.albumArtist, field(TagField::albumArtist));
    if (const std::optional<QString> genre = field(TagField::genre)) {
        take(probe.genre, Id3Genre::named(*genre));
    }
}
