// Throughput of the standard method codec on the two heaviest replies of the desktop channel:
// a "probe" answer (a list of small maps with integer and string values, some null) and a
// "thumbnail"-style large byte list. Each benchmark reports bytes of encoded message per second
// (bytes_per_second, binary units) and the same in decimal megabytes ("MB=.../s").

#include "engine/standard_codec.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::StandardCodec;

constexpr int kProbeEntries = 1000;
constexpr qsizetype kByteListSize = 4 << 20;

// One probe entry per path: every third path could not be probed (null), the others carry the
// full set of keys a tagged music file has.
EncodableValue probeReply() {
    EncodableList entries;
    entries.reserve(kProbeEntries);
    for (int i = 0; i < kProbeEntries; ++i) {
        if (i % 3 == 2) {
            entries.emplace_back();
            continue;
        }
        EncodableMap entry;
        entry.insert(QStringLiteral("duration"), std::int64_t{183456} + i);
        entry.insert(QStringLiteral("width"), std::int64_t{1920});
        entry.insert(QStringLiteral("height"), std::int64_t{1080});
        entry.insert(QStringLiteral("track"), std::int64_t{i % 20 + 1});
        entry.insert(QStringLiteral("year"), std::int64_t{2019});
        entry.insert(QStringLiteral("title"),
                     QStringLiteral("Track number %1 of the album").arg(i));
        entry.insert(QStringLiteral("artist"), QStringLiteral("Some Artist"));
        entry.insert(QStringLiteral("albumArtist"), QStringLiteral("Some Artist"));
        entry.insert(QStringLiteral("album"), QStringLiteral("An Album Title (Deluxe Édition)"));
        entry.insert(QStringLiteral("genre"), QStringLiteral("Electronic"));
        entry.insert(QStringLiteral("disc"), QStringLiteral("1/2"));
        entries.emplace_back(std::move(entry));
    }
    return EncodableValue(std::move(entries));
}

EncodableValue largeByteList() {
    QByteArray bytes(kByteListSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 131 + 7);
    }
    return EncodableValue(std::move(bytes));
}

void reportThroughput(benchmark::State& state, qsizetype messageSize) {
    const auto bytes = static_cast<std::int64_t>(state.iterations()) * messageSize;
    state.SetBytesProcessed(bytes);
    state.counters["MB"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["message_bytes"] = static_cast<double>(messageSize);
}

void encodeBenchmark(benchmark::State& state, const EncodableValue& value) {
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray encoded = StandardCodec::encodeSuccess(value);
        size = encoded.size();
        benchmark::DoNotOptimize(encoded.constData());
    }
    reportThroughput(state, size);
}

void decodeBenchmark(benchmark::State& state, const EncodableValue& value) {
    const QByteArray encoded = StandardCodec::encodeSuccess(value);
    for (auto _ : state) {
        engine::MethodReply reply = StandardCodec::decodeReply(encoded);
        benchmark::DoNotOptimize(reply.value.type());
    }
    reportThroughput(state, encoded.size());
}

void BM_EncodeProbeReply(benchmark::State& state) {
    static const EncodableValue value = probeReply();
    encodeBenchmark(state, value);
}

void BM_DecodeProbeReply(benchmark::State& state) {
    static const EncodableValue value = probeReply();
    decodeBenchmark(state, value);
}

void BM_EncodeLargeByteList(benchmark::State& state) {
    static const EncodableValue value = largeByteList();
    encodeBenchmark(state, value);
}

void BM_DecodeLargeByteList(benchmark::State& state) {
    static const EncodableValue value = largeByteList();
    decodeBenchmark(state, value);
}

} // namespace

BENCHMARK(BM_EncodeProbeReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeProbeReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeLargeByteList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLargeByteList)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
