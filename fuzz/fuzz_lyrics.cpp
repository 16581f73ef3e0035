// Lyrics: any text parses without crashing; lyrics that come back keep their promises (synced:
// two lines or more, all timed, in time order, none before zero; plain: lines without times, the
// first and last not empty), and the current line of any position is a valid index.

#include "app/music/lyrics.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Lyrics> lyrics = Lyrics::parse(text);
    if (!lyrics) {
        return 0;
    }
    check(!lyrics->text().isEmpty());
    const QList<LyricLine>& lines = lyrics->lines();
    check(!lines.isEmpty());
    if (lyrics->synced()) {
        check(lines.size() >= 2);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            check(lines[i].time.has_value() && lines[i].time->count() >= 0);
            check(i == 0 || *lines[i - 1].time <= *lines[i].time);
        }
    } else {
        for (const LyricLine& line : lines) {
            check(!line.time.has_value());
        }
        check(!lines.first().text.isEmpty() && !lines.last().text.isEmpty());
    }
    // Positions from the input's first bytes, and the ends of the range.
    qint64 position = 0;
    std::memcpy(&position, data, std::min(size, sizeof(position)));
    for (const qint64 at : {position, qint64(0), std::numeric_limits<qint64>::min(),
                            std::numeric_limits<qint64>::max()}) {
        const int index = lyrics->lineAt(std::chrono::microseconds(at));
        check(index >= -1 && index < lines.size());
        check(lyrics->synced() || index == -1);
        if (index >= 0) {
            check(*lines[index].time <= std::chrono::microseconds(at));
        }
    }
    // Parsing the kept text again gives the same lyrics.
    check(Lyrics::parse(lyrics->text()) == lyrics);
    return 0;
}
