// Reading the ID3 tags of 10,000 MP3s as the tag editor does (the whole file, then the tag): the
// music library benchmark's songs (copies of a 31-s clip of 8 kbps mono silence, a tenth of a
// 20-s one, each with its own tags, made by ffmpeg a few hundred outputs per run), the tenth
// carrying a 300 KB front cover. An untimed pass warms the file cache, then the timed pass
// prints the whole time, the part spent in Id3::read, and the slowest file.
// Goal: the 10,000 reads <= 1 s.
// Run it from the release build: build/release/bench/tag_read [folder]
// The files go into a temporary folder (or one made in the given folder) and are removed.

#include "app/music/id3.h"

#include "bench/bench_figures.h"
#include "bench/noisy_jpeg.h"
#include "bench/tagged_copies.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kSongs = 10000;
constexpr int kFolders = 100;
constexpr int kPerRun = 250;
constexpr qsizetype kCoverBytes = 300 * 1024;

bool makeSongs(const QString& root, const QString& seeds) {
    testing_support::MediaFixtures make(seeds);
    const QString full = make.silentMp3(QStringLiteral("full.mp3"), 31);
    const QString shorter = make.silentMp3(QStringLiteral("shorter.mp3"), 20);
    const QString art = make.textFile(QStringLiteral("cover.jpg"), bench::noisyJpeg(kCoverBytes));
    if (full.isEmpty() || shorter.isEmpty() || art.isEmpty()) {
        return false;
    }
    // The short clip with the cover as its attached picture; its copies keep it.
    const QString covered = make.make(
        QStringLiteral("covered.mp3"),
        {QStringLiteral("-i"), shorter, QStringLiteral("-i"), art, QStringLiteral("-map"),
         QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"),
         QStringLiteral("copy"), QStringLiteral("-id3v2_version"), QStringLiteral("3"),
         QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")});
    if (covered.isEmpty()) {
        return false;
    }
    return bench::makeTaggedCopies(
        root, kSongs, kPerRun, [&](int i) { return i % 10 == 9 ? covered : full; },
        [](int i) { return bench::librarySong(i, kFolders, false); });
}

struct Pass {
    double totalMs = 0;
    double parseMs = 0;
    double slowestMs = 0;
    int read = 0;
    int withCover = 0;
    qint64 bytes = 0;
};

Pass readAll(const QStringList& files) {
    Pass pass;
    QElapsedTimer whole;
    whole.start();
    for (const QString& path : files) {
        QElapsedTimer one;
        one.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray bytes = file.readAll();
        QElapsedTimer parse;
        parse.start();
        const std::optional<Id3> tag = Id3::read(bytes);
        pass.parseMs += bench::elapsedMs(parse);
        pass.slowestMs = std::max(pass.slowestMs, bench::elapsedMs(one));
        pass.bytes += bytes.size();
        if (tag && tag->fields().contains(TagField::title)) {
            ++pass.read;
            for (const QByteArrayView frame : tag->otherFrames()) {
                pass.withCover += Id3::isPicture(frame) ? 1 : 0;
            }
        }
    }
    pass.totalMs = bench::elapsedMs(whole);
    return pass;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary((argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath()) +
                            QStringLiteral("/tags-XXXXXX"));
    if (!temporary.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString root = QDir(temporary.path()).filePath(QStringLiteral("songs"));
    const QString seeds = QDir(temporary.path()).filePath(QStringLiteral("seeds"));
    QDir().mkpath(seeds);
    std::printf("making %d songs...\n", kSongs);
    std::fflush(stdout);
    if (!makeSongs(root, seeds)) {
        std::fprintf(stderr, "ffmpeg could not make the songs\n");
        return 1;
    }
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    files.sort();
    readAll(files);
    const Pass pass = readAll(files);
    std::printf("files: %lld, read with a title: %d, with a cover: %d, %.1f MB\n",
                static_cast<long long>(files.size()), pass.read, pass.withCover,
                double(pass.bytes) / 1e6);
    std::printf("tag_read: %.1f ms for %lld files (Id3::read %.1f ms), slowest file %.2f ms; "
                "goal <= 1000 ms: %s\n",
                pass.totalMs, static_cast<long long>(files.size()), pass.parseMs, pass.slowestMs,
                pass.totalMs <= 1000 ? "ok" : "OVER GOAL");
    return pass.read == kSongs && pass.withCover == kSongs / 10 ? 0 : 1;
}
