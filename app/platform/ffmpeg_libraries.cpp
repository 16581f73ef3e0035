// FFmpeg's libraries opened with dlopen on first use rather than linked (see DeferredLibrary): the
// functions the probe, thumbnails, spectra, clip cutter and the equaliser's filter check call,
// each waiting for its library's load. libmpv depends on all of them, so once libmpv is in this
// costs little more than the lookups. The sonames carry the major versions the headers declare.
#include "app/platform/deferred_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/tx.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// clang-format off
#define VEXALUNE_AVUTIL_FUNCTIONS(X)                                                               \
    X(int, av_channel_layout_check, (const AVChannelLayout* channel_layout), (channel_layout))     \
    X(int, av_channel_layout_copy,                                                                 \
      (AVChannelLayout* dst, const AVChannelLayout* src),                                          \
      (dst, src))                                                                                  \
    X(void, av_channel_layout_uninit, (AVChannelLayout* channel_layout), (channel_layout))         \
    X(void, av_dict_free, (AVDictionary** m), (m))                                                 \
    X(AVDictionaryEntry*, av_dict_get,                                                             \
      (const AVDictionary* m, const char* key, const AVDictionaryEntry* prev, int flags),          \
      (m, key, prev, flags))                                                                       \
    X(int, av_dict_set,                                                                            \
      (AVDictionary** pm, const char* key, const char* value, int flags),                          \
      (pm, key, value, flags))                                                                     \
    X(double, av_display_rotation_get, (const int32_t matrix[9]), (matrix))                        \
    X(AVFrame*, av_frame_alloc, (void), ())                                                        \
    X(void, av_frame_free, (AVFrame** frame), (frame))                                             \
    X(void, av_frame_move_ref, (AVFrame* dst, AVFrame* src), (dst, src))                           \
    X(void, av_frame_unref, (AVFrame* frame), (frame))                                             \
    X(void, av_log_set_level, (int level), (level))                                                \
    X(int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))               \
    X(int64_t, av_rescale_q_rnd,                                                                   \
      (int64_t a, AVRational bq, AVRational cq, enum AVRounding rnd),                              \
      (a, bq, cq, rnd))                                                                            \
    X(char*, av_strdup, (const char* s), (s))                                                      \
    X(int, av_tx_init,                                                                             \
      (AVTXContext** ctx, av_tx_fn* tx, enum AVTXType type, int inv, int len, const void* scale,   \
       uint64_t flags),                                                                            \
      (ctx, tx, type, inv, len, scale, flags))                                                     \
    X(void, av_tx_uninit, (AVTXContext** ctx), (ctx))
// clang-format on

// clang-format off
#define VEXALUNE_AVCODEC_FUNCTIONS(X)                                                              \
    X(AVPacket*, av_packet_alloc, (void), ())                                                      \
    X(void, av_packet_free, (AVPacket** pkt), (pkt))                                               \
    X(void, av_packet_rescale_ts,                                                                  \
      (AVPacket* pkt, AVRational tb_src, AVRational tb_dst),                                       \
      (pkt, tb_src, tb_dst))                                                                       \
    X(void, av_packet_unref, (AVPacket* pkt), (pkt))                                               \
    X(AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))                    \
    X(const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))                             \
    X(void, avcodec_flush_buffers, (AVCodecContext* avctx), (avctx))                               \
    X(void, avcodec_free_context, (AVCodecContext** avctx), (avctx))                               \
    X(int, avcodec_open2,                                                                          \
      (AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options),                       \
      (avctx, codec, options))                                                                     \
    X(int, avcodec_parameters_copy,                                                                \
      (AVCodecParameters* dst, const AVCodecParameters* src),                                      \
      (dst, src))                                                                                  \
    X(int, avcodec_parameters_to_context,                                                          \
      (AVCodecContext* codec, const AVCodecParameters* par),                                       \
      (codec, par))                                                                                \
    X(int, avcodec_receive_frame, (AVCodecContext* avctx, AVFrame* frame), (avctx, frame))         \
    X(int, avcodec_send_packet, (AVCodecContext* avctx, const AVPacket* avpkt), (avctx, avpkt))
// clang-format on

// clang-format off
#define VEXALUNE_AVFORMAT_FUNCTIONS(X)                                                             \
    X(AVRational, av_guess_sample_aspect_ratio,                                                    \
      (AVFormatContext* format, AVStream* stream, AVFrame* frame),                                 \
      (format, stream, frame))                                                                     \
    X(int, av_interleaved_write_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))              \
    X(int, av_probe_input_buffer2,                                                                 \
      (AVIOContext* pb, const AVInputFormat** fmt, const char* url, void* logctx,                  \
       unsigned int offset, unsigned int max_probe_size),                                          \
      (pb, fmt, url, logctx, offset, max_probe_size))                                              \
    X(int, av_read_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))                           \
    X(int, av_seek_frame,                                                                          \
      (AVFormatContext* s, int stream_index, int64_t timestamp, int flags),                        \
      (s, stream_index, timestamp, flags))                                                         \
    X(uint8_t*, av_stream_get_side_data,                                                           \
      (const AVStream* stream, enum AVPacketSideDataType type, size_t* size),                      \
      (stream, type, size))                                                                        \
    X(int, av_write_trailer, (AVFormatContext* s), (s))                                            \
    X(AVFormatContext*, avformat_alloc_context, (void), ())                                        \
    X(int, avformat_alloc_output_context2,                                                         \
      (AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name,              \
       const char* filename),                                                                      \
      (ctx, oformat, format_name, filename))                                                       \
    X(void, avformat_close_input, (AVFormatContext** s), (s))                                      \
    X(int, avformat_find_stream_info,                                                              \
      (AVFormatContext* ic, AVDictionary** options),                                               \
      (ic, options))                                                                               \
    X(void, avformat_free_context, (AVFormatContext* s), (s))                                      \
    X(const AVIndexEntry*, avformat_index_get_entry_from_timestamp,                                \
      (AVStream* st, int64_t wanted_timestamp, int flags),                                         \
      (st, wanted_timestamp, flags))                                                               \
    X(AVStream*, avformat_new_stream, (AVFormatContext* s, const AVCodec* c), (s, c))              \
    X(int, avformat_open_input,                                                                    \
      (AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),   \
      (ps, url, fmt, options))                                                                     \
    X(int, avformat_query_codec,                                                                   \
      (const AVOutputFormat* ofmt, enum AVCodecID codec_id, int std_compliance),                   \
      (ofmt, codec_id, std_compliance))                                                            \
    X(int, avformat_write_header, (AVFormatContext* s, AVDictionary** options), (s, options))      \
    X(int, avio_closep, (AVIOContext** s), (s))                                                    \
    X(int, avio_open, (AVIOContext** s, const char* url, int flags), (s, url, flags))              \
    X(int, avio_open2,                                                                             \
      (AVIOContext** s, const char* url, int flags, const AVIOInterruptCB* int_cb,                 \
       AVDictionary** options),                                                                    \
      (s, url, flags, int_cb, options))
// clang-format on

// clang-format off
#define VEXALUNE_SWSCALE_FUNCTIONS(X)                                                              \
    X(void, sws_freeContext, (struct SwsContext* swsContext), (swsContext))                        \
    X(const int*, sws_getCoefficients, (int colorspace), (colorspace))                             \
    X(struct SwsContext*, sws_getContext,                                                          \
      (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,                       \
       enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,        \
       const double* param),                                                                       \
      (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))          \
    X(int, sws_scale,                                                                              \
      (struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[],               \
       int srcSliceY, int srcSliceH, uint8_t* const dst[], const int dstStride[]),                 \
      (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))                              \
    X(int, sws_setColorspaceDetails,                                                               \
      (struct SwsContext* c, const int inv_table[4], int srcRange, const int table[4],             \
       int dstRange, int brightness, int contrast, int saturation),                                \
      (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))
// clang-format on

// clang-format off
#define VEXALUNE_SWRESAMPLE_FUNCTIONS(X)                                                           \
    X(int, swr_alloc_set_opts2,                                                                    \
      (struct SwrContext** ps, AVChannelLayout* out_ch_layout,                                     \
       enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout* in_ch_layout,     \
       enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void* log_ctx),      \
      (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt,            \
       in_sample_rate, log_offset, log_ctx))                                                       \
    X(int, swr_convert,                                                                            \
      (struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count),      \
      (s, out, out_count, in, in_count))                                                           \
    X(void, swr_free, (struct SwrContext** s), (s))                                                \
    X(int, swr_get_out_samples, (struct SwrContext* s, int in_samples), (s, in_samples))           \
    X(int, swr_init, (struct SwrContext* s), (s))
// clang-format on

// clang-format off
#define VEXALUNE_AVFILTER_FUNCTIONS(X)                                                             \
    X(const AVFilter*, avfilter_get_by_name, (const char* name), (name))                           \
    X(AVFilterGraph*, avfilter_graph_alloc, (void), ())                                            \
    X(int, avfilter_graph_config, (AVFilterGraph* graphctx, void* log_ctx), (graphctx, log_ctx))   \
    X(int, avfilter_graph_create_filter,                                                           \
      (AVFilterContext** filt_ctx, const AVFilter* filt, const char* name, const char* args,       \
       void* opaque, AVFilterGraph* graph_ctx),                                                    \
      (filt_ctx, filt, name, args, opaque, graph_ctx))                                             \
    X(void, avfilter_graph_free, (AVFilterGraph** graph), (graph))                                 \
    X(int, avfilter_graph_parse_ptr,                                                               \
      (AVFilterGraph* graph, const char* filters, AVFilterInOut** inputs,                          \
       AVFilterInOut** outputs, void* log_ctx),                                                    \
      (graph, filters, inputs, outputs, log_ctx))                                                  \
    X(AVFilterInOut*, avfilter_inout_alloc, (void), ())                                            \
    X(void, avfilter_inout_free, (AVFilterInOut** inout), (inout))
// clang-format on

VEXALUNE_FUNCTION_TABLE(avutil_functions, VEXALUNE_AVUTIL_FUNCTIONS)
VEXALUNE_FUNCTION_TABLE(avcodec_functions, VEXALUNE_AVCODEC_FUNCTIONS)
VEXALUNE_FUNCTION_TABLE(avformat_functions, VEXALUNE_AVFORMAT_FUNCTIONS)
VEXALUNE_FUNCTION_TABLE(swscale_functions, VEXALUNE_SWSCALE_FUNCTIONS)
VEXALUNE_FUNCTION_TABLE(swresample_functions, VEXALUNE_SWRESAMPLE_FUNCTIONS)
VEXALUNE_FUNCTION_TABLE(avfilter_functions, VEXALUNE_AVFILTER_FUNCTIONS)

namespace {

// The object is made on the first call, not at program start, so a forwarder reached from another
// source file's static initialiser still finds it built. The language also guarantees that threads
// arriving together build it once. Building it only records the soname and the names; the dlopen
// comes with function(index). Nothing calls startLoading() on these objects, so the thread that
// makes the first call into a library does the load itself and is blocked until it ends.
DeferredLibrary& avutil() {
    // AV_STRINGIFY expands the version macro before quoting it, and adjacent literals join: a
    // header major of 59 gives "libavutil.so.59". It has to be the headers' major, since the
    // program reads struct fields such as AVFrame's at the offsets those headers give, and a
    // library of another major may lay them out differently. DeferredLibrary keeps a span over
    // kNames, not a copy, which holds because the array has static storage.
    static DeferredLibrary library("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                                   avutil_functions::kNames);
    // The reference is good until static destruction at exit, so a forwarder must not be called
    // from a destructor that runs after this object's. The library itself stays mapped even then,
    // as ~DeferredLibrary joins a load thread but does not dlclose.
    return library;
}

// The av_packet functions belong here in spite of their prefix, because libavcodec defines them.
// dlsym searches the opened library and those it depends on, so a libavutil function listed here
// would still be found. The reverse fails: an av_packet row moved to the libavutil list would make
// that whole load fail, as libavutil does not depend on libavcodec.
DeferredLibrary& avcodec() {
    // No check is passed, so the load fails only when dlopen does or when a name is missing. One
    // missing name is enough: open() stops at it and leaves the table empty. If av_packet_alloc is
    // found but avcodec_send_packet is not, a call to av_packet_alloc ends the program too. A new
    // row is therefore a demand on the installed library for all users of this list.
    static DeferredLibrary library("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                                   avcodec_functions::kNames);
    // The loader keeps one copy of a library per soname. As long as libavcodec asks for the same
    // libavutil major as avutil() does, a frame from av_frame_alloc and the one
    // avcodec_receive_frame fills are handled by the same code, and a level set with
    // av_log_set_level holds for the decoder's messages as well.
    return library;
}

// Opening libavformat also maps libavcodec and libavutil, which it depends on, but the objects for
// those two still count as not loaded. Their first call runs its own dlopen, which then finds the
// library already in memory, and its own lookups. No order of first calls between the accessors is
// needed.
DeferredLibrary& avformat() {
    // A function the headers no longer declare stops the build, at decltype(&::name) in its
    // forwarder. One that only the installed library lacks shows at run time, at the first call to
    // any function of this list: stderr gets the soname, "could not be loaded: no function" and
    // the name.
    static DeferredLibrary library("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                                   avformat_functions::kNames);
    // Once loaded, a call costs the check that this static is built, one atomic read and a table
    // lookup, without the mutex. This keeps the forwarders cheap enough for functions called once
    // per packet, such as av_read_frame.
    return library;
}

// Each library has its own object so that a failed load touches only the callers of that library.
// Without libswscale a file can still be opened and read through avformat(); the program ends at
// the first sws_ call.
DeferredLibrary& swscale() {
    // Names and indices come from the same list, expanded once into the enum and once into kNames.
    // sws_scale is the fourth row, so its index is 3, and open() stores its address at
    // m_functions[3]. Rows can be added or moved without touching anything else.
    static DeferredLibrary library("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                                   swscale_functions::kNames);
    // When two threads make the first sws_ call together, one sets the state to Loading and runs
    // open() outside the mutex, while the other waits in load() for Done. Both then call through
    // the same table.
    return library;
}

// swr_alloc_set_opts2 takes AVChannelLayout structs that are copied and released through avutil(),
// so libswresample and libavutil must agree on that struct. Both sonames are built from the
// headers included above, which ties the two majors to one set.
DeferredLibrary& swresample() {
    // The version macro must be defined by an included header. If it were not, the preprocessor
    // would quote the macro's own name instead of a number, and the code would still compile but
    // ask dlopen for a file that does not exist.
    static DeferredLibrary library("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
                                   swresample_functions::kNames);
    // A failed load does not come back as a return value: function() ends the process inside the
    // forwarder. A negative result from swr_init or swr_convert is therefore libswresample's own
    // error.
    return library;
}

// What libavfilter depends on varies with how FFmpeg was built, so the first avfilter_ call may
// map several more libraries. If one of them cannot be found, dlopen fails and this load fails
// with it.
DeferredLibrary& avfilter() {
    // A null from avfilter_get_by_name means that the loaded library has no such filter, not that
    // libavfilter is absent, since absence ends the program first. load() could report absence
    // without ending it, but the unnamed namespace keeps this object out of other files' reach.
    static DeferredLibrary library("libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR),
                                   avfilter_functions::kNames);
    // Statics are destroyed in the reverse order of their construction, so at exit the order of
    // these objects depends on which library was called first. That is harmless between them,
    // because none uses another.
    return library;
}

} // namespace

// Turns a four-part row into VEXALUNE_FORWARD's six arguments. The row for av_frame_alloc becomes
// a C function whose body casts avutil().function(7) to the header's function type and calls it
// with (). Parameters and arguments keep their own parentheses so that the commas inside do not
// split the macro's arguments. Accessor and index namespace must belong to the same library: with
// avcodec() here, index 7 would reach avcodec_free_context through av_frame_alloc's type, and the
// compiler could not tell.
#define VEXALUNE_AVUTIL_FORWARD(ret, name, params, args)                                           \
    VEXALUNE_FORWARD(avutil(), avutil_functions::name##_index, ret, name, params, args)
// Defines one forwarder per row, with C linkage so that callers compiled against FFmpeg's headers
// link to it. A void function may use the same return form, as C++ allows returning a void
// expression. The forwarder does not find itself: dlsym is given the library's handle, which
// leaves the program's own symbols out of the search. Functions with variable arguments, such as
// av_log, cannot be rows, because a row passes a fixed list; inline functions of the headers need
// none. Any other FFmpeg function the program starts to call needs a row, or it stays undefined at
// link time.
VEXALUNE_AVUTIL_FUNCTIONS(VEXALUNE_AVUTIL_FORWARD)
#undef VEXALUNE_AVUTIL_FORWARD

#define VEXALUNE_AVCODEC_FORWARD(ret, name, params, args)                                          \
    VEXALUNE_FORWARD(avcodec(), avcodec_functions::name##_index, ret, name, params, args)
VEXALUNE_AVCODEC_FUNCTIONS(VEXALUNE_AVCODEC_FORWARD)
#undef VEXALUNE_AVCODEC_FORWARD

#define VEXALUNE_AVFORMAT_FORWARD(ret, name, params, args)                                         \
    VEXALUNE_FORWARD(avformat(), avformat_functions::name##_index, ret, name, params, args)
VEXALUNE_AVFORMAT_FUNCTIONS(VEXALUNE_AVFORMAT_FORWARD)
#undef VEXALUNE_AVFORMAT_FORWARD

#define VEXALUNE_SWSCALE_FORWARD(ret, name, params, args)                                          \
    VEXALUNE_FORWARD(swscale(), swscale_functions::name##_index, ret, name, params, args)
VEXALUNE_SWSCALE_FUNCTIONS(VEXALUNE_SWSCALE_FORWARD)
#undef VEXALUNE_SWSCALE_FORWARD

#define VEXALUNE_SWRESAMPLE_FORWARD(ret, name, params, args)                                       \
    VEXALUNE_FORWARD(swresample(), swresample_functions::name##_index, ret, name, params, args)
VEXALUNE_SWRESAMPLE_FUNCTIONS(VEXALUNE_SWRESAMPLE_FORWARD)
#undef VEXALUNE_SWRESAMPLE_FORWARD

#define VEXALUNE_AVFILTER_FORWARD(ret, name, params, args)                                         \
    VEXALUNE_FORWARD(avfilter(), avfilter_functions::name##_index, ret, name, params, args)
VEXALUNE_AVFILTER_FUNCTIONS(VEXALUNE_AVFILTER_FORWARD)
#undef VEXALUNE_AVFILTER_FORWARD
