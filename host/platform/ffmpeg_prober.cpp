/*
 * Fills a MediaProbe from one file, reading as little as it can. The header is tried first, and
 * the slower stream-info read runs only when the duration or the picture size is still unknown.
 * Tags are then looked up in the container and in the first audio stream, and Id3Probe gets the
 * filled result last. A missing value stays unset and does not fail the probe; only a failed open
 * does.
 */
#include "host/platform/ffmpeg_prober.h"

#include "host/platform/ffmpeg_input.h"
#include "host/platform/id3_probe.h"

#include <limits>

namespace {

// The container's tag wins, but an empty value there falls through to the audio stream's. With no
// flags, av_dict_get matches the whole key and ignores case. The entry belongs to the dictionary,
// so callers copy its text.
const AVDictionaryEntry* findTag(const AVFormatContext* format, const AVStream* audio,
                                 const char* key) {
    // Containers such as Ogg, Opus and FLAC keep their tags on the audio stream.
    for (const AVDictionary* tags : {format->metadata, audio ? audio->metadata : nullptr}) {
        const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
        if (entry && entry->value && entry->value[0] != '\0') {
            return entry;
        }
    }
    return nullptr;
}

std::optional<QString> textTag(const AVFormatContext* format, const AVStream* audio,
                               const char* key) {
    const AVDictionaryEntry* entry = findTag(format, audio, key);
    if (!entry) {
        return std::nullopt;
    }
    QString text = QString::fromUtf8(entry->value);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// A tag that exists but does not start with a number counts as missing, like an absent one.
std::optional<qint64> numberTag(const AVFormatContext* format, const AVStream* audio,
                                const char* key) {
    const AVDictionaryEntry* entry = findTag(format, audio, key);
    return entry ? FfmpegProber::leadingNumber(QString::fromUtf8(entry->value)) : std::nullopt;
}

// Milliseconds, rounded down: the container's total, else the longest stream.
std::optional<qint64> durationMs(const AVFormatContext* format) {
    if (format->duration != AV_NOPTS_VALUE && format->duration >= 0) {
        // The container counts in microseconds, so 12345678 becomes 12345 ms.
        return format->duration / 1000;
    }
    std::optional<qint64> longest;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->duration == AV_NOPTS_VALUE || stream->duration < 0 ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            continue;
        }
        // Each stream counts in its own time base, so values are comparable only once converted.
        // With a base of 1/90000, 135045 ticks are 1500.5 ms and give 1500.
        const qint64 ms = av_rescale_q_rnd(stream->duration, stream->time_base, AVRational{1, 1000},
                                           AV_ROUND_DOWN);
        if (!longest || ms > *longest) {
            longest = ms;
        }
    }
    return longest;
}

} // namespace

std::optional<qint64> FfmpegProber::leadingNumber(const QString& text) {
    qint64 value = 0;
    qsizetype digits = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            break;
        }
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // further 7 still fits and gives the largest qint64, while an 8 is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
        ++digits;
    }
    // Tells a text without a leading digit from a real "0", since both leave the value at 0.
    if (digits == 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<MediaProbe> FfmpegProber::probe(const QString& path, std::stop_token stop) {
    const auto input = FfmpegInput::open(path, kTimeLimit, std::move(stop));
    if (!input) {
        return std::nullopt;
    }
    const AVFormatContext* format = input->context();
    const int video = input->findVideoStream();
    const bool sizeMissing = video >= 0 && (format->streams[video]->codecpar->width <= 0 ||
                                            format->streams[video]->codecpar->height <= 0);
    // Reading ahead decodes packets; most containers say everything in their header (a second
    // call after findVideoStream's read does nothing).
    if (!durationMs(format) || sizeMissing) {
        // The outcome is not checked: whatever was found before a failure or the time limit is
        // still used below.
        input->findStreamInfo();
    }

    MediaProbe probe;
    // Computed again because the read above may have filled it in.
    probe.duration = durationMs(format);
    if (video >= 0) {
        const AVCodecParameters* parameters = format->streams[video]->codecpar;
        // Width and height are set together or not at all.
        if (parameters->width > 0 && parameters->height > 0) {
            probe.width = parameters->width;
            probe.height = parameters->height;
        }
    }
    // Looked up after the possible stream-info read, which can add streams the header did not
    // show.
    const int audioIndex = input->audioStreamIndex();
    const AVStream* audio = audioIndex >= 0 ? format->streams[audioIndex] : nullptr;
    probe.track = numberTag(format, audio, "track");
    probe.year = numberTag(format, audio, "date");
    // Also reached when "date" is present but does not begin with a number.
    if (!probe.year) {
        probe.year = numberTag(format, audio, "year");
    }
    probe.title = textTag(format, audio, "title");
    probe.artist = textTag(format, audio, "artist");
    probe.albumArtist = textTag(format, audio, "album_artist");
    probe.album = textTag(format, audio, "album");
    probe.genre = textTag(format, audio, "genre");
    probe.disc = textTag(format, audio, "disc");
    // FFmpeg keeps only the first of several values of an ID3 text field.
    Id3Probe::apply(path, probe);
    return probe;
}
