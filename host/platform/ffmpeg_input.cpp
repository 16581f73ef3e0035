/*
 * Opens one regular local file in stages: stat checks the path, avio opens the bytes, the format
 * is probed and compared with the refused names, and only then does a demuxer read the header. One
 * deadline and one stop token govern these stages and later reads, because FFmpeg calls back into
 * the object while it blocks. The stream queries search the opened context, and findVideoStream
 * may run the stream-info read before it searches a second time.
 */
#include "host/platform/ffmpeg_input.h"

#include <QByteArray>
#include <QFile>

#include <array>
#include <mutex>
#include <string_view>

#include <sys/stat.h>

namespace {

// Demuxers that open further files or URLs named inside the file (playlists, manifests,
// session descriptions, concatenation lists) or that turn plain text into pictures.
constexpr std::array<std::string_view, 10> kRefusedDemuxers = {
    "hls", "dash", "concat", "ffmetadata", "sdp", "rtsp", "rtp", "imf", "webm_dash_manifest", "tty",
};

// Compares each comma-separated alias as a whole, so one refused alias refuses the demuxer, while
// a name that merely contains "hls" passes.
bool isRefusedDemuxer(const char* names) {
    // A demuxer's name may list aliases, e.g. "mov,mp4,m4a,3gp,3g2,mj2".
    std::string_view rest(names ? names : "");
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        for (const std::string_view refused : kRefusedDemuxers) {
            if (name == refused) {
                return true;
            }
        }
        // The last alias has no comma after it. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return false;
}

void quietFfmpegLog() {
    static std::once_flag once;
    // Probing thousands of files would flood standard error; failures are answered as null.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// 1 MiB, used both for the format probe and as the demuxer's own probesize.
constexpr int kProbeBytes = 1 << 20;

} // namespace

FfmpegInput::FfmpegInput(std::chrono::milliseconds timeLimit, std::stop_token stop)
    : stop_(std::move(stop)), deadline_(std::chrono::steady_clock::now() + timeLimit) {}

// The format goes first because its demuxer may still use the I/O context while closing. The
// custom I/O flag makes avformat_close_input leave that context alone, so it is closed exactly
// once, here.
FfmpegInput::~FfmpegInput() {
    if (format_) {
        avformat_close_input(&format_);
    }
    if (io_) {
        avio_closep(&io_);
    }
}

bool FfmpegInput::expired() const {
    return stop_.stop_requested() || std::chrono::steady_clock::now() >= deadline_;
}

// The interrupt callback reads these members through the object's address, so the contexts already
// open follow the new limit without being reopened.
void FfmpegInput::restart(std::chrono::milliseconds timeLimit, std::stop_token stop) {
    stop_ = std::move(stop);
    deadline_ = std::chrono::steady_clock::now() + timeLimit;
}

// A nonzero answer makes FFmpeg abandon the blocking call.
int FfmpegInput::interruptCallback(void* opaque) {
    return static_cast<const FfmpegInput*>(opaque)->expired() ? 1 : 0;
}

std::unique_ptr<FfmpegInput>
FfmpegInput::open(const QString& path, std::chrono::milliseconds timeLimit, std::stop_token stop) {
    quietFfmpegLog();
    const QByteArray local = QFile::encodeName(path);
    struct stat info {};
    // A FIFO or a device would block the worker forever; only regular files are media here.
    if (local.isEmpty() || ::stat(local.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    // The object is on the heap before any I/O starts because the callback keeps its raw address;
    // handing the unique_ptr to the caller does not move it. From here on, an early return lets
    // the destructor close whatever was opened.
    std::unique_ptr<FfmpegInput> input(new FfmpegInput(timeLimit, std::move(stop)));
    // The explicit scheme keeps a name such as "concat:a|b" or "subfile,,..." a plain file name.
    const QByteArray url = "file:" + local;
    const AVIOInterruptCB interrupt{&FfmpegInput::interruptCallback, input.get()};

    AVDictionary* ioOptions = nullptr;
    av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
    const int opened =
        avio_open2(&input->io_, url.constData(), AVIO_FLAG_READ, &interrupt, &ioOptions);
    // FFmpeg leaves the options it did not consume in the dictionary, so it is freed on success
    // and on failure alike.
    av_dict_free(&ioOptions);
    if (opened < 0) {
        return nullptr;
    }

    const AVInputFormat* format = nullptr;
    // Probing rewinds the I/O buffer, so the demuxer still starts at the first byte. The refusal
    // has to come before avformat_open_input, which would let the demuxer act on the file's
    // contents.
    if (av_probe_input_buffer2(input->io_, &format, url.constData(), nullptr, 0, kProbeBytes) < 0 ||
        !format || isRefusedDemuxer(format->name)) {
        return nullptr;
    }

    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        return nullptr;
    }
    context->pb = input->io_;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->interrupt_callback = interrupt;
    context->probesize = kProbeBytes;
    AVDictionary* options = nullptr;
    // Nested opens (a demuxer reading a second file) inherit this.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int result = avformat_open_input(&context, url.constData(), format, &options);
    av_dict_free(&options);
    if (result < 0) {
        // avformat_open_input freed the context; the I/O context is still ours.
        return nullptr;
    }
    // Stored only after success: a failed open has already freed the context, and the destructor
    // must not see it.
    input->format_ = context;
    return input;
}

bool FfmpegInput::findStreamInfo() {
    if (!streamInfo_) {
        // The first check avoids starting a read with no time left. The second is needed because
        // an interrupted read can still report success with partial data.
        streamInfo_ = !expired() && avformat_find_stream_info(format_, nullptr) >= 0 && !expired();
    }
    return *streamInfo_;
}

int FfmpegInput::findVideoStream() {
    int video = videoStreamIndex();
    const bool headerless = (format_->ctx_flags & AVFMTCTX_NOHEADER) || format_->nb_streams == 0;
    if (video < 0 && headerless) {
        // The result is ignored on purpose: a read that was cut short may still have created the
        // video stream.
        findStreamInfo();
        video = videoStreamIndex();
    }
    return video;
}

int FfmpegInput::videoStreamIndex() const {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return int(i);
        }
    }
    return -1;
}

int FfmpegInput::coverStreamIndex() const {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        // A stream can be marked as a cover before its picture has been read, so an empty one is
        // passed over.
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->attached_pic.size > 0) {
            return int(i);
        }
    }
    return -1;
}

int FfmpegInput::audioStreamIndex() const {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            return int(i);
        }
    }
    return -1;
}
