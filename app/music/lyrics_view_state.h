#pragma once

// The lyrics pane's logic: the lines of the lyrics' text, the current line at the position plus
// the offset, when to centre it, the hold after the user's own scroll, the seek of a tapped line
// and the offset's text. The view asks to be centred through centreRequested (a jump when new
// lyrics arrive, else animated when the current line moves on) and reports only the user's drags
// and flicks as manual scrolls, never its own centring, so only those start the hold.
//
// Owns: the lines and the time of the last manual scroll. The clock is the steady clock unless a
// test puts another in place. UI thread.

#include "app/music/lyrics.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class LyricsViewState : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The lyrics' text as the controller keeps it ("" for none).
    Q_PROPERTY(QString lyricsText READ lyricsText WRITE setLyricsText NOTIFY lyricsChanged FINAL)
    // The position and the offset in milliseconds (a positive offset shows the lines sooner).
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged FINAL)
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged FINAL)
    Q_PROPERTY(bool hasLyrics READ hasLyrics NOTIFY lyricsChanged FINAL)
    Q_PROPERTY(bool synced READ synced NOTIFY lyricsChanged FINAL)
    // The current line, -1 for none (always for plain lyrics).
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged FINAL)
    // "+0.5s", "-1.0s", "0.0s".
    Q_PROPERTY(QString offsetText READ offsetText NOTIFY offsetChanged FINAL)

public:
    using Clock = std::function<std::chrono::microseconds()>;

    // How long after the user's own scroll the view does not centre.
    static constexpr std::chrono::seconds kHold{3};

    enum Role {
        TextRole = Qt::UserRole + 1,
        // The line's time in ms, or -1 for a line without one.
        TimeRole,
    };

    explicit LyricsViewState(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString& lyricsText() const { return m_text; }
    void setLyricsText(const QString& text);
    double position() const { return double(m_position.count()); }
    void setPosition(double positionMs);
    double offset() const { return double(m_offset.count()); }
    void setOffset(double offsetMs);
    bool hasLyrics() const { return m_lyrics.has_value(); }
    bool synced() const { return m_lyrics && m_lyrics->synced(); }
    int currentIndex() const { return m_current; }
    QString offsetText() const;
    static QString offsetText(std::chrono::milliseconds offset);

    // The user dragged or flicked the lines: no centring for kHold.
    Q_INVOKABLE void noteManualScroll();
    // Whether centring may run now (no manual scroll within kHold).
    Q_INVOKABLE bool mayCentre() const;
    // The user tapped that line: following resumes at once; the position to seek to (the line's
    // time minus the offset, at least 0), or -1 for a line without a time.
    Q_INVOKABLE double seekTargetOf(int row);

    void setClockForTesting(Clock clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void lyricsChanged();
    void positionChanged();
    void offsetChanged();
    void currentIndexChanged();
    // The view should centre the current line now (jump: without animation).
    void centreRequested(bool jump);

private:
    std::chrono::microseconds now() const;
    int lineNow() const;
    void follow();

    QString m_text;
    std::optional<Lyrics> m_lyrics;
    std::chrono::milliseconds m_position{0};
    std::chrono::milliseconds m_offset{0};
    int m_current = -1;
    // Long ago: following is allowed at once.
    std::optional<std::chrono::microseconds> m_lastManualScroll;
    Clock m_clock;
};
