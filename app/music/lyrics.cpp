/*
 * Reads LRC or plain text into a list of displayed lines and finds the line for a playing
 * position. parse() makes one pass that fills two lists, timed lines and the same words without
 * stamps, and only at the end decides which of them becomes the result. lineAt() then relies on
 * what parse() guarantees: synced lines each have a time and are sorted by it.
 */
#include "app/music/lyrics.h"

#include "app/music/unicode_trim.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>

using std::chrono::microseconds;

namespace {

// The patterns are compiled once; matching a const pattern is safe from any thread.
const QRegularExpression& stampPattern() {
    // Anchored at the line's start, so only leading stamps are taken and brackets later in the
    // words survive. Seconds are not held below 60: "[0:75]" is 75 seconds.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\[([0-9]{1,3}):([0-9]{1,2})(?:[.:]([0-9]{1,3}))?\])"));
    return pattern;
}

const QRegularExpression& tagPattern() {
    // Must cover the whole line. A name of letters or "#" keeps time stamps, which begin with a
    // digit, from being taken for tags.
    static const QRegularExpression pattern(QStringLiteral(R"(^\[([a-zA-Z#]+):(.*)\]$)"));
    return pattern;
}

const QRegularExpression& wordStampPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(<[0-9]{1,3}:[0-9]{1,2}(?:[.:][0-9]{1,3})?>)"));
    return pattern;
}

const QRegularExpression& integerPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    return pattern;
}

// The offset of an [offset:] value in microseconds; zero when it is not a whole number of
// milliseconds that microseconds can hold.
microseconds offsetOf(const QString& value) {
    const QString text = unicode_trim::trim(value);
    if (!integerPattern().match(text).hasMatch()) {
        return microseconds{0};
    }
    bool ok = false;
    const qint64 ms = text.toLongLong(&ok);
    // Largest count of milliseconds that can still be multiplied by 1000 without overflow.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    if (!ok || ms > limit || ms < -limit) {
        return microseconds{0};
    }
    return microseconds{ms * 1000};
}

// time - offset, never below zero and never past the largest time (the offset may be huge).
microseconds shifted(microseconds time, microseconds offset) {
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    const qint64 t = time.count();
    const qint64 o = offset.count();
    // A negative offset moves the line later, and t - o could overflow. The test is arranged so
    // that it cannot overflow itself: most + o is below most. In the usual case a stamp of 10 s
    // with an offset of 500 ms gives 9.5 s.
    if (o < 0 && t > most + o) {
        return microseconds{most};
    }
    return std::max(microseconds{t - o}, microseconds{0});
}

microseconds stampTime(const QRegularExpressionMatch& match) {
    const qint64 minutes = match.captured(1).toLongLong();
    const qint64 seconds = match.captured(2).toLongLong();
    qint64 ms = 0;
    if (match.hasCaptured(3)) {
        // Padded on the right: "5" is 500 ms, "45" is 450 ms.
        ms = match.captured(3).leftJustified(3, u'0').toLongLong();
    }
    // "[01:23.45]" is (1 * 60 + 23) * 1000 + 450 = 83450 ms, or 83450000 microseconds.
    return microseconds{((minutes * 60 + seconds) * 1000 + ms) * 1000};
}

} // namespace

std::optional<Lyrics> Lyrics::parse(const QString& input) {
    QString text = input;
    // Pairs go first; replacing single carriage returns first would turn each "\r\n" into two line
    // ends and add blank lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text = unicode_trim::trim(text);
    if (text.isEmpty()) {
        return std::nullopt;
    }

    microseconds offset{0};
    QList<LyricLine> timed;
    QStringList plain;
    for (const QString& raw : text.split(u'\n')) {
        QString line = unicode_trim::trim(raw);
        const QRegularExpressionMatch tag = tagPattern().match(line);
        if (tag.hasMatch()) {
            // The offset is applied as each line is read, so a tag governs the stamped lines that
            // follow it, until the next offset tag.
            if (tag.captured(1).toLower() == u"offset") {
                offset = offsetOf(tag.captured(2));
            }
            continue;
        }
        QList<microseconds> stamps;
        // A repeated line such as "[00:10][00:50]La" carries several stamps; each is cut off the
        // front and later yields its own timed line with the same words. Every match shortens the
        // line, so the loop ends.
        for (QRegularExpressionMatch stamp = stampPattern().match(line); stamp.hasMatch();
             stamp = stampPattern().match(line)) {
            stamps.append(stampTime(stamp));
            line = unicode_trim::trimStart(line.mid(stamp.capturedLength()));
        }
        line.remove(wordStampPattern());
        for (const microseconds stamp : stamps) {
            timed.append(LyricLine{shifted(stamp, offset), line});
        }
        plain.append(line);
    }

    // A single stamp is not enough to follow a song, so such text falls through to the plain list,
    // where the stamp is already gone.
    if (timed.size() >= 2) {
        // Stable: lines of equal times keep their order in the file.
        std::stable_sort(timed.begin(), timed.end(),
                         [](const LyricLine& a, const LyricLine& b) { return *a.time < *b.time; });
        return Lyrics(std::move(text), std::move(timed), true);
    }
    qsizetype first = 0;
    qsizetype end = plain.size();
    while (first < end && plain.at(first).isEmpty()) {
        ++first;
    }
    while (end > first && plain.at(end - 1).isEmpty()) {
        --end;
    }
    // The text was not blank, but its lines can be once tags and stamps are removed, as with
    // "[00:05]" alone.
    if (first == end) {
        return std::nullopt;
    }
    QList<LyricLine> lines;
    lines.reserve(end - first);
    for (qsizetype i = first; i < end; ++i) {
        lines.append(LyricLine{std::nullopt, plain.at(i)});
    }
    return Lyrics(std::move(text), std::move(lines), false);
}

int Lyrics::lineAt(microseconds position) const {
    if (!m_synced) {
        return -1;
    }
    // Finds the first line that starts after the position and steps back one. With lines at 5, 10
    // and 10 s, position 10 s gives 3 - 1 = 2, the later of the equal lines, and 4 s gives 0 - 1 =
    // -1.
    const auto after =
        std::upper_bound(m_lines.cbegin(), m_lines.cend(), position,
                         [](microseconds at, const LyricLine& line) { return at < *line.time; });
    return static_cast<int>(after - m_lines.cbegin()) - 1;
}
