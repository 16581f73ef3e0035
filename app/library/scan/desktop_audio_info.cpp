/*
 * Builds a song's metadata row from the asset's probe details and fills gaps from elsewhere: the
 * title from the file name, the artist from the album artist. Text details go through one filter
 * that treats blank text as absent, so a tag of spaces also gets the fallback. The remaining
 * values are taken from the asset itself.
 */
#include "app/library/scan/desktop_audio_info.h"

#include "app/library/scan/desktop_asset.h"
#include "engine/desktop_channel_names.h"

namespace names = engine::desktop_channel;

namespace {

std::optional<QString> _detailText(const ProbeDetails& details, const QString& key) {
    const auto it = details.constFind(key);
    if (it == details.cend() || it->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString trimmed = it->toString().trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The first run of decimal digits; 0 when there is none or it does not fit.
qint64 _firstNumber(const QString& text) {
    // "Disc 2/3" gives 2: the text before the digits is skipped and the rest after them ignored.
    // Only the ASCII digits count.
    qsizetype start = 0;
    while (start < text.size() && !(text[start] >= u'0' && text[start] <= u'9')) {
        ++start;
    }
    qsizetype end = start;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
        ++end;
    }
    bool ok = false;
    const qint64 value = text.mid(start, end - start).toLongLong(&ok);
    return ok ? value : 0;
}

// Joins disc and track so that songs sort by disc first: disc 2, track 5 gives 2005, and disc 0
// leaves the track as it is. If either step overflows, the disc is dropped.
qint64 _combinedTrack(qint64 disc, qint64 number) {
    qint64 product = 0;
    qint64 sum = 0;
    if (__builtin_mul_overflow(disc, qint64(1000), &product) ||
        __builtin_add_overflow(product, number, &sum)) {
        return number;
    }
    return sum;
}

QString _withoutExtension(const QString& name) {
    // Only the last extension goes: "a.b.mp3" gives "a.b". A dot at position 0 does not count, or
    // ".mp3" would leave an empty title.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

AudioInfo desktopAudioInfo(const DesktopAsset& asset) {
    const ProbeDetails& details = asset.details;
    const QString name = asset.title.value_or(QString());
    AudioInfo info;
    info.album = _detailText(details, names::kAlbum);
    const std::optional<QString> albumArtist = _detailText(details, names::kAlbumArtist);
    info.title = _detailText(details, names::kTitle);
    if (!info.title) {
        info.title = _withoutExtension(name);
    }
    info.artist = _detailText(details, names::kArtist);
    if (!info.artist) {
        info.artist = albumArtist;
    }
    if (info.album) {
        // The album artist keeps equally named albums of different artists apart, and lower case
        // joins differing spellings. Without an album artist, "Hits" gives "pc:|hits"; the song's
        // own artist is not used here.
        info.albumKey = QStringLiteral("pc:") + albumArtist.value_or(QString()).toLower() + u'|' +
                        info.album->toLower();
    }
    const auto discText = _detailText(details, names::kDisc);
    const qint64 disc = discText ? _firstNumber(*discText) : 0;
    const qint64 number = DesktopAsset::integerDetail(details, names::kTrack).value_or(0);
    info.track = _combinedTrack(disc, number);
    if (asset.createdSeconds) {
        info.dateAdded = QDateTime::fromSecsSinceEpoch(*asset.createdSeconds);
    }
    info.recordingFlag = false;
    info.path = asset.id;
    info.genre = _detailText(details, names::kGenre);
    info.duration = asset.exactDuration();
    info.fileName = name;
    info.relativePath = asset.relativePath;
    info.mimeType = asset.mimeType;
    return info;
}
