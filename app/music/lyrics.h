#pragma once

// The parsed lyrics of one song: LRC text (time-stamped lines, an [offset:] tag, word stamps in
// angle brackets) or plain text. Synced lyrics hold at least two timed lines sorted by time;
// plain lyrics at least one line without times. Immutable value; Qt Core only (the fuzz build
// links it); any thread.

#include "app/music/lyric_line.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

class Lyrics {
public:
    // None when the text holds no lyrics (empty, white space, tag lines only).
    static std::optional<Lyrics> parse(const QString& text);

    // The index of the line current at `position`: the last line starting at or before it; -1
    // before the first line and always for plain lyrics.
    int lineAt(std::chrono::microseconds position) const;

    // The input after line-end normalisation and trimming: what is saved and edited again.
    const QString& text() const { return m_text; }
    const QList<LyricLine>& lines() const { return m_lines; }
    bool synced() const { return m_synced; }

    bool operator==(const Lyrics&) const = default;

private:
    Lyrics(QString text, QList<LyricLine> lines, bool synced)
        : m_text(std::move(text)), m_lines(std::move(lines)), m_synced(synced) {}

    QString m_text;
    QList<LyricLine> m_lines;
    bool m_synced = false;
};
