/*
 * Serves the lyric lines as list rows and keeps the current line in step with the position.
 * setPosition and setOffset both end in follow(), which looks the line up through lineNow() and
 * signals only when it differs from m_current. setLyricsText resets the rows and announces the
 * line even when its index stays the same. A manual scroll stores a time that mayCentre() compares
 * with now(), so within the hold currentIndex still moves but no centring is requested.
 */
#include "app/music/lyrics_view_state.h"

#include <cmath>

using std::chrono::microseconds;
using std::chrono::milliseconds;

LyricsViewState::LyricsViewState(QObject* parent) : QAbstractListModel(parent) {}

int LyricsViewState::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_lyrics ? 0 : int(m_lyrics->lines().size());
}

QVariant LyricsViewState::data(const QModelIndex& index, int role) const {
    if (!m_lyrics || !index.isValid() || index.row() >= m_lyrics->lines().size()) {
        return {};
    }
    const LyricLine& line = m_lyrics->lines().at(index.row());
    switch (role) {
    case TextRole:
        // An empty line keeps its place: a note between synced lines, a blank in plain ones.
        if (line.text.isEmpty()) {
            return m_lyrics->synced() ? QStringLiteral("♪") : QStringLiteral(" ");
        }
        return line.text;
    case TimeRole:
        return line.time ? double(std::chrono::duration_cast<milliseconds>(*line.time).count())
                         : -1.0;
    default:
        return {};
    }
}

QHash<int, QByteArray> LyricsViewState::roleNames() const {
    return {{TextRole, "text"}, {TimeRole, "time"}};
}

void LyricsViewState::setLyricsText(const QString& text) {
    if (text == m_text) {
        return;
    }
    // Different lyrics: new rows, the current line from scratch, following allowed at once, and
    // the view jumps to it.
    beginResetModel();
    m_text = text;
    m_lyrics = Lyrics::parse(text);
    m_lastManualScroll.reset();
    // Computed before the reset ends, so a view that rereads the model then finds an index that
    // fits the new rows.
    m_current = lineNow();
    endResetModel();
    Q_EMIT lyricsChanged();
    Q_EMIT currentIndexChanged();
    Q_EMIT centreRequested(true);
}

void LyricsViewState::setPosition(double positionMs) {
    // The fraction is cut off: 1500.9 becomes 1500, and a following 1500.2 counts as no change.
    const milliseconds position{qint64(positionMs)};
    if (position == m_position) {
        return;
    }
    m_position = position;
    Q_EMIT positionChanged();
    follow();
}

void LyricsViewState::setOffset(double offsetMs) {
    const milliseconds offset{qint64(offsetMs)};
    if (offset == m_offset) {
        return;
    }
    m_offset = offset;
    Q_EMIT offsetChanged();
    follow();
}

QString LyricsViewState::offsetText() const {
    return offsetText(m_offset);
}

QString LyricsViewState::offsetText(milliseconds offset) {
    const double seconds = double(offset.count()) / 1000.0;
    // The size is formatted without its sign so that a tiny offset can be recognised by its text:
    // -40 ms gives "0.0" and no minus, while -1000 ms gives "1.0" and then "-1.0s".
    const QString number = QString::number(std::abs(seconds), 'f', 1);
    if (number == QStringLiteral("0.0")) {
        return QStringLiteral("0.0s");
    }
    return (seconds > 0 ? QStringLiteral("+") : QStringLiteral("-")) + number + u's';
}

microseconds LyricsViewState::now() const {
    if (m_clock) {
        return m_clock();
    }
    return std::chrono::duration_cast<microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

int LyricsViewState::lineNow() const {
    if (!m_lyrics) {
        return -1;
    }
    // At position 10000 with offset 500 the line for 10.5 s is looked up.
    return m_lyrics->lineAt(microseconds(m_position + m_offset));
}

void LyricsViewState::follow() {
    const int line = lineNow();
    if (line == m_current) {
        return;
    }
    // Stored before the signals, whose handlers may read currentIndex.
    m_current = line;
    Q_EMIT currentIndexChanged();
    if (mayCentre()) {
        Q_EMIT centreRequested(false);
    }
}

void LyricsViewState::noteManualScroll() {
    m_lastManualScroll = now();
}

bool LyricsViewState::mayCentre() const {
    return !m_lastManualScroll || now() - *m_lastManualScroll >= kHold;
}

double LyricsViewState::seekTargetOf(int row) {
    if (!m_lyrics || row < 0 || row >= m_lyrics->lines().size()) {
        return -1;
    }
    const std::optional<microseconds>& time = m_lyrics->lines().at(row).time;
    if (!time) {
        return -1;
    }
    // Reached only for a line with a time, so a tap on an untimed line leaves the hold running.
    m_lastManualScroll.reset();
    // Undoes the sum in lineNow(): a line at 12000 ms with offset 500 gives 11500. A line at 200
    // ms would give -300 and becomes 0.
    const milliseconds target = std::chrono::duration_cast<milliseconds>(*time) - m_offset;
    return double(std::max(target, milliseconds{0}).count());
}
