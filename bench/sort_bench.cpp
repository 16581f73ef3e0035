// Sorting a library of 50,000 videos in each of the eight orders (goal: under 100 ms each). The
// titles are realistic file names (mixed case, shared prefixes, some non-ASCII), the creation
// times and durations spread with repeats, a tenth of the videos have no entry in the sizes map
// and a few have no title. Each iteration sorts a fresh copy of the unsorted list (the copy is
// outside the timing); the time reported per iteration is one whole sort.

#include "app/library/library_sort_order_label.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

constexpr int kAssets = 50000;

class BenchAsset final : public MediaAsset {
public:
    QCoro::Task<std::optional<QString>> file() const override { co_return id; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
};

struct Library {
    QList<MediaAssetPtr> assets;
    LibrarySortOrderLabel::Sizes sizes;
};

const Library& library() {
    static const Library made = [] {
        Library lib;
        QRandomGenerator random(20261219);
        const QStringList shows{
            QStringLiteral("Holiday"),          QStringLiteral("VID_2024"),
            QStringLiteral("Screen Recording"), QStringLiteral("Été à Nice"),
            QStringLiteral("lecture"),          QStringLiteral("Birthday Party")};
        lib.assets.reserve(kAssets);
        for (int i = 0; i < kAssets; ++i) {
            auto asset = std::make_shared<BenchAsset>();
            asset->id = QStringLiteral("/home/user/Videos/folder%1/clip%2.mp4").arg(i % 500).arg(i);
            if (i % 97 != 0) {
                asset->title = QStringLiteral("%1 %2 part %3.mp4")
                                   .arg(shows[random.bounded(shows.size())])
                                   .arg(random.bounded(100000))
                                   .arg(random.bounded(20));
            }
            asset->kind = MediaKind::Video;
            asset->durationSeconds = random.bounded(7200);
            asset->createdSeconds = 1500000000 + random.bounded(200000000);
            if (i % 10 != 0) {
                lib.sizes.insert(asset->id, random.bounded(4000000000LL));
            }
            lib.assets.append(std::move(asset));
        }
        return lib;
    }();
    return made;
}

void sortInOrder(benchmark::State& state) {
    const auto order = static_cast<LibrarySortOrder>(state.range(0));
    const Library& lib = library();
    for (auto _ : state) {
        state.PauseTiming();
        QList<MediaAssetPtr> list = lib.assets;
        state.ResumeTiming();
        LibrarySortOrderLabel::sort(order, list, lib.sizes);
        benchmark::DoNotOptimize(list.constData());
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
    }
    state.SetLabel(LibrarySortOrderLabel::name(order).toStdString());
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void allOrders(benchmark::internal::Benchmark* bench) {
    for (const LibrarySortOrder order : LibrarySortOrderLabel::all()) {
        bench->Arg(static_cast<int>(order));
    }
}

BENCHMARK(sortInOrder)->Apply(allOrders)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
