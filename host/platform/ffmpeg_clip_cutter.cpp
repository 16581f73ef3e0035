/*
 * Copies a time range of a video's packets into an MP4 file without decoding them. The entry point
 * checks its arguments, opens the input with a time limit and a stop token, and has the packets
 * written to a temporary file, which is then placed under its final name, or removed if the
 * copying failed. The copying picks the streams, seeks back to a keyframe and shifts the packets
 * so that this keyframe falls at zero. Expiry is checked before each read and once more before the
 * trailer, and counts as a failure.
 */
#include "host/platform/ffmpeg_clip_cutter.h"

#include "app/platform/new_file_writer.h"
#include "host/platform/ffmpeg_handles.h"
#include "host/platform/ffmpeg_input.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

struct OutputCloser {
    // Freeing the context does not close a file opened with avio_open, so that comes first. As the
    // owner of the context from its allocation on, this closes the file on each early return as
    // well.
    void operator()(AVFormatContext* context) const {
        if (context->pb != nullptr) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;

// The clip's length in milliseconds as its progress tells it, at least 1.
int64_t lengthOf(int64_t zeroUs, int64_t endUs) {
    // The division drops parts of a millisecond: a stretch of 400 microseconds gives 0, raised to
    // 1 so that the total is never zero.
    return std::max<int64_t>(1, (endUs - zeroUs) / 1000);
}

// Copies the packets of the stretch; false on any failure; its length in `clipLength`.
bool copyStretch(FfmpegInput& input, int video, std::chrono::milliseconds start,
                 std::chrono::milliseconds end, const QByteArray& target,
                 const FfmpegClipCutter::Progress& progress,
                 std::chrono::milliseconds* clipLength) {
    AVFormatContext* in = input.context();
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "mp4", target.constData()) < 0 || !raw) {
        return false;
    }
    OutputPtr out(raw);
    // The input streams' places in the output, -1 for those left out.
    std::vector<int> mapped(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* stream = in->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        const bool picture = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        // Keeps the chosen video stream and the audio streams. Cover art counts as a video stream
        // and is dropped by its disposition, and a codec is kept only on a definite yes from the
        // muxer, as the query can also answer that it does not know. Discarding tells the demuxer
        // not to deliver the stream's packets.
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || picture ||
            (type == AVMEDIA_TYPE_VIDEO && int(i) != video) ||
            avformat_query_codec(out->oformat, stream->codecpar->codec_id, FF_COMPLIANCE_NORMAL) !=
                1) {
            stream->discard = AVDISCARD_ALL;
            continue;
        }
        AVStream* copy = avformat_new_stream(out.get(), nullptr);
        if (!copy || avcodec_parameters_copy(copy->codecpar, stream->codecpar) < 0) {
            return false;
        }
        // The tag belongs to the source container and may not be valid in MP4; zero lets the muxer
        // choose its own.
        copy->codecpar->codec_tag = 0;
        copy->time_base = stream->time_base;
        mapped[i] = copy->index;
    }
    // The video itself was left out above when MP4 cannot hold its codec, and audio alone is not
    // accepted as a clip.
    if (mapped[unsigned(video)] < 0) {
        return false;
    }
    // The shift below puts the keyframe's presentation time at zero, which can leave its decoding
    // time negative when frames are reordered. The muxer then moves the timestamps so that they
    // begin at zero.
    out->avoid_negative_ts = AVFMT_AVOID_NEG_TS_MAKE_ZERO;
    if (avio_open(&out->pb, target.constData(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(out.get(), nullptr) < 0) {
        return false;
    }

    const AVRational micro{1, AV_TIME_BASE};
    AVStream* videoStream = in->streams[video];
    // Requested positions count from the video's beginning, while its stamps may begin elsewhere:
    // with a start time of 1.4 s, a request for 10000 ms means the stamp 11400000 in microseconds.
    const int64_t origin =
        videoStream->start_time != AV_NOPTS_VALUE
            ? av_rescale_q(videoStream->start_time, videoStream->time_base, micro)
            : 0;
    const int64_t startUs = origin + int64_t(start.count()) * 1000;
    const int64_t endUs = origin + int64_t(end.count()) * 1000;
    if (av_seek_frame(in, video, av_rescale_q(startUs, micro, videoStream->time_base),
                      AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    AvPacketPtr packet(av_packet_alloc());
    if (!packet) {
        return false;
    }
    // The clip begins at the first video keyframe read: its time is the clip's zero.
    std::optional<int64_t> zeroUs;
    int64_t reachedUs = 0;
    bool written = false;
    while (!input.expired()) {
        const int read = av_read_frame(in, packet.get());
        if (read == AVERROR_EOF) {
            break;
        }
        if (read < 0) {
            return false;
        }
        const int index = packet->stream_index;
        AVStream* stream = in->streams[index];
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (mapped[unsigned(index)] < 0 || stamp == AV_NOPTS_VALUE) {
            av_packet_unref(packet.get());
            continue;
        }
        const int64_t atUs = av_rescale_q(stamp, stream->time_base, micro);
        if (index == video && !zeroUs) {
            if ((packet->flags & AV_PKT_FLAG_KEY) == 0) {
                av_packet_unref(packet.get());
                continue;
            }
            zeroUs = atUs;
        }
        // Only a video packet past the end finishes the loop. Audio past it is merely skipped
        // below, since video from before the end may still follow in the file.
        if (index == video && atUs > endUs) {
            av_packet_unref(packet.get());
            break;
        }
        // Drops audio read before the opening keyframe or stamped outside the clip, and video
        // frames that are decoded after that keyframe but shown before it.
        if (!zeroUs || atUs < *zeroUs || atUs > endUs) {
            av_packet_unref(packet.get());
            continue;
        }
        // The clip's zero in this stream's own units: a keyframe at 8 s is a shift of 384000 for
        // audio with a time base of 1/48000.
        const int64_t shift = av_rescale_q(*zeroUs, micro, stream->time_base);
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts -= shift;
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts -= shift;
        }
        AVStream* copy = out->streams[mapped[unsigned(index)]];
        // Writing the header may have replaced the time base suggested for the output stream, so
        // the packet is converted to the one it has now.
        av_packet_rescale_ts(packet.get(), stream->time_base, copy->time_base);
        packet->stream_index = copy->index;
        packet->pos = -1;
        if (av_interleaved_write_frame(out.get(), packet.get()) < 0) {
            return false;
        }
        written = true;
        if (index == video && progress) {
            // Packets come in decoding order: the furthest time so far, so it never goes back.
            reachedUs = std::max(reachedUs, atUs - *zeroUs);
            // Done reaches the length only once the clip is saved.
            const int64_t lengthMs = lengthOf(*zeroUs, endUs);
            // With the keyframe at 8 s and the end at 20 s the length is 12000, and a packet right
            // at the end reports 11999.
            progress(std::chrono::milliseconds(std::min(reachedUs / 1000, lengthMs - 1)),
                     std::chrono::milliseconds(lengthMs));
        }
    }
    // The trailer step completes the MP4's index, without which the file cannot be played, so its
    // failure fails the clip.
    if (input.expired() || !written || av_write_trailer(out.get()) < 0) {
        return false;
    }
    if (clipLength) {
        *clipLength = std::chrono::milliseconds(lengthOf(*zeroUs, endUs));
    }
    return true;
}

} // namespace

std::optional<QString> FfmpegClipCutter::cut(const QString& path, std::chrono::milliseconds start,
                                             std::chrono::milliseconds end, const QString& folder,
                                             const QString& base, std::stop_token stop,
                                             const Progress& progress) {
    if (start.count() < 0 || end <= start || folder.isEmpty() || base.isEmpty()) {
        return std::nullopt;
    }
    const auto input = FfmpegInput::open(path, kTimeLimit, std::move(stop));
    if (!input || !input->findStreamInfo()) {
        return std::nullopt;
    }
    const int video = input->findVideoStream();
    if (video < 0) {
        return std::nullopt;
    }
    const std::optional<QString> temporary =
        NewFileWriter::temporaryIn(folder, QStringLiteral(".mp4"));
    if (!temporary) {
        return std::nullopt;
    }
    std::chrono::milliseconds length{0};
    // The output is closed by the time this returns, on success or failure, so the file is no
    // longer open when it is removed or placed.
    if (!copyStretch(*input, video, start, end, QFile::encodeName(*temporary), progress, &length)) {
        QFile::remove(*temporary);
        return std::nullopt;
    }
    std::optional<QString> placed =
        NewFileWriter::place(*temporary, folder, base, QStringLiteral(".mp4"));
    if (placed && progress) {
        progress(length, length);
    }
    return placed;
}
