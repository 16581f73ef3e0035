/*
 * Computes a spectrum from the first audio stream of a file. Packets of that stream go to the
 * decoder, its frames pass through a resampler to mono float at the analyser's rate, and the
 * samples are pushed to SpectrumAnalyser until it wants no more or the file ends. What the decoder
 * and then the resampler still hold is flushed before the analyser finishes. A failed read, too
 * many bad packets or an expired limit gives empty bytes rather than a partial result.
 */
#include "host/platform/ffmpeg_spectrum.h"

#include "host/platform/ffmpeg_handles.h"
#include "host/platform/ffmpeg_input.h"
#include "host/platform/spectrum_analyser.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <vector>

namespace {

// Packets that fail to decode before the file counts as broken.
constexpr int kMaxDecodeErrors = 64;

struct SwrContextDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;

// The decoder of the stream, or null.
AvCodecContextPtr openDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        return nullptr;
    }
    AvCodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        return nullptr;
    }
    // Gives the decoder the unit of the packet timestamps, which the codec parameters do not
    // carry.
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    return decoder;
}

// A resampler from the frame's own format to mono float at the analyser's rate, or null.
SwrContextPtr makeResampler(const AVFrame* frame) {
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // Holds its own copy of the frame's layout, released once the resampler has taken its options.
    // A frame without a valid layout is refused, not guessed from its channel count.
    AVChannelLayout in{};
    if (frame->ch_layout.nb_channels > 0 && av_channel_layout_check(&frame->ch_layout) != 0) {
        if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
            return nullptr;
        }
    } else {
        return nullptr;
    }
    SwrContext* raw = nullptr;
    const int made =
        swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, SpectrumAnalyser::kSampleRate, &in,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    // Owned before the checks, so a context that fails to initialise is freed too.
    SwrContextPtr context(raw);
    if (made < 0 || !context || swr_init(context.get()) < 0) {
        return nullptr;
    }
    return context;
}

// Carries frames from the decoder to the analyser, keeping the resampler between calls because it
// buffers samples across frames. The decoder is borrowed and must outlive this object.
class Decode {
public:
    explicit Decode(AVCodecContext* decoder) : decoder_(decoder), frame_(av_frame_alloc()) {}

    // Feeds the frames the decoder has ready to the analyser; false on a broken format.
    bool drain(SpectrumAnalyser& analyser) {
        // Any nonzero answer ends the loop, whether the decoder needs more input, has reached its
        // end or failed. False therefore comes only from feed, when no resampler can be made.
        while (avcodec_receive_frame(decoder_, frame_.get()) == 0) {
            const bool fed = feed(analyser);
            av_frame_unref(frame_.get());
            if (!fed) {
                return false;
            }
        }
        return true;
    }

    // Flushes what the resampler still holds.
    void flush(SpectrumAnalyser& analyser) {
        // No usable frame ever arrived, so nothing is buffered.
        if (!resampler_) {
            return;
        }
        convert(analyser, nullptr, 0);
    }

private:
    bool feed(SpectrumAnalyser& analyser) {
        const AVFrame* frame = frame_.get();
        // A frame without samples or a rate is skipped and does not count as a broken format.
        if (frame->nb_samples <= 0 || frame->sample_rate <= 0) {
            return true;
        }
        // A stream that changes its format midway is read in the first one's only.
        if (!resampler_) {
            // Built from the first usable frame, since the actual sample format may be known only
            // after decoding. Its rate, format and channel count are remembered, and later frames
            // that differ are dropped because this resampler would misread them.
            resampler_ = makeResampler(frame);
            if (!resampler_) {
                return false;
            }
            rate_ = frame->sample_rate;
            format_ = frame->format;
            channels_ = frame->ch_layout.nb_channels;
        } else if (frame->sample_rate != rate_ || frame->format != format_ ||
                   frame->ch_layout.nb_channels != channels_) {
            return true;
        }
        convert(analyser, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        return true;
    }

    void convert(SpectrumAnalyser& analyser, const uint8_t** in, int count) {
        // An upper bound that includes samples held from earlier calls, so the output can exceed
        // what this frame alone would give. A null input with count 0 drains those samples.
        const int room = swr_get_out_samples(resampler_.get(), count);
        if (room <= 0) {
            return;
        }
        out_.resize(std::size_t(room));
        auto* target = reinterpret_cast<uint8_t*>(out_.data());
        // Mono packed float has a single plane, so one target pointer is enough. The count
        // returned may be below the room, and only that many samples are pushed.
        const int made = swr_convert(resampler_.get(), &target, room, in, count);
        if (made > 0) {
            analyser.push(out_.data(), made);
        }
    }

    AVCodecContext* decoder_;
    AvFramePtr frame_;
    SwrContextPtr resampler_;
    // Kept between calls so that its memory is reused.
    std::vector<float> out_;
    int rate_ = 0;
    int format_ = -1;
    int channels_ = 0;
};

} // namespace

QByteArray FfmpegSpectrum::compute(const QString& path, std::stop_token stop) {
    const auto input = FfmpegInput::open(path, kTimeLimit, std::move(stop));
    if (!input) {
        return {};
    }
    const int streamIndex = input->audioStreamIndex();
    if (streamIndex < 0) {
        return {};
    }
    AVFormatContext* format = input->context();
    const AvCodecContextPtr decoder = openDecoder(format->streams[streamIndex]);
    if (!decoder) {
        return {};
    }
    SpectrumAnalyser analyser;
    Decode decode(decoder.get());
    const AvPacketPtr packet(av_packet_alloc());
    int errors = 0;
    while (analyser.wantsMore()) {
        const int read = av_read_frame(format, packet.get());
        if (read == AVERROR_EOF) {
            break;
        }
        if (read < 0 || input->expired()) {
            return {};
        }
        if (packet->stream_index == streamIndex) {
            // The counter rises only when a send fails, and over the whole file, not in a row: 64
            // bad packets are tolerated and the 65th gives up.
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0 &&
                ++errors > kMaxDecodeErrors) {
                return {};
            }
            // Drained after each packet, because a decoder whose output is full refuses further
            // input.
            if (!decode.drain(analyser)) {
                return {};
            }
        }
        // av_read_frame hands over a reference each time, also for packets of other streams, so it
        // is released before the next read.
        av_packet_unref(packet.get());
    }
    // Checked again because an interrupted read can look like the end of the file, and time may
    // have run out during the last packet.
    if (input->expired()) {
        return {};
    }
    // A null packet tells the decoder that the input has ended, which releases its delayed frames.
    // They must pass through the resampler before that is flushed, or the last samples would be
    // lost or out of order.
    avcodec_send_packet(decoder.get(), nullptr);
    decode.drain(analyser);
    decode.flush(analyser);
    return analyser.finish();
}
