#include "app/platform/audio_filter_check.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/mem.h>
}

#include <memory>

namespace audio_filter_check {

namespace {

constexpr QLatin1String kPrefix("lavfi=[");

struct GraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct InOutDeleter {
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};
using Graph = std::unique_ptr<AVFilterGraph, GraphDeleter>;
using InOut = std::unique_ptr<AVFilterInOut, InOutDeleter>;

// An open end of the graph text, named as libavfilter names unlabeled pads, attached to a filter.
InOut openEnd(const char* name, AVFilterContext* filter) {
    InOut end(avfilter_inout_alloc());
    if (!end) {
        return end;
    }
    end->name = av_strdup(name);
    end->filter_ctx = filter;
    end->pad_idx = 0;
    end->next = nullptr;
    if (end->name == nullptr) {
        end.reset();
    }
    return end;
}

bool builds(const QByteArray& description) {
    Graph graph(avfilter_graph_alloc());
    if (!graph) {
        return false;
    }
    // The lavfi bridge feeds whatever the decoder gives; stereo float at 48 kHz stands for it.
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    if (avfilter_graph_create_filter(
            &source, avfilter_get_by_name("abuffer"), "in",
            "sample_rate=48000:sample_fmt=fltp:channel_layout=stereo:time_base=1/48000", nullptr,
            graph.get()) < 0 ||
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                     nullptr, graph.get()) < 0) {
        return false;
    }
    InOut outputs = openEnd("in", source);
    InOut inputs = openEnd("out", sink);
    if (!outputs || !inputs) {
        return false;
    }
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    const int parsed =
        avfilter_graph_parse_ptr(graph.get(), description.constData(), &in, &out, nullptr);
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    if (parsed < 0) {
        return false;
    }
    return avfilter_graph_config(graph.get(), nullptr) >= 0;
}

} // namespace

bool accepts(const QString& text) {
    if (text.isEmpty() || !text.startsWith(kPrefix)) {
        return true;
    }
    if (!text.endsWith(u']')) {
        return false;
    }
    const QString graph = text.mid(kPrefix.size(), text.size() - kPrefix.size() - 1);
    // libmpv ends the bracketed value at the first "]"; a graph holding one would be cut there.
    if (graph.trimmed().isEmpty() || graph.contains(u']') || graph.contains(QChar(0))) {
        return false;
    }
    return builds(graph.toUtf8());
}

} // namespace audio_filter_check
