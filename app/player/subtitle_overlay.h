#pragma once

// The subtitles the player screen draws over its picture: the text of the subtitle on screen
// (libmpv's sub-text) in the user's style. libmpv's own drawing stays off, except while the
// selected track is a bitmap one (PGS, VobSub, DVB), which has no text, or an SSA/ASS one,
// which carries its own styling: libmpv draws those itself, in their own look, and the screen
// then draws no text of its own.
//
// Owns: the text, the style and the subscriptions to the player. Owned by the player screen,
// which closes it when it closes. UI thread.

#include "app/player/subtitle_style.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

class AbstractMediaPlayer;
struct MediaTracks;
struct SelectedTracks;

class SubtitleOverlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its subtitles")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(SubtitleStyle style READ style NOTIFY styleChanged)
    // There is text to draw.
    Q_PROPERTY(bool shown READ shown NOTIFY textChanged)

public:
    explicit SubtitleOverlay(AbstractMediaPlayer& player, QObject* parent = nullptr);
    ~SubtitleOverlay() override;

    // Takes over the drawing from libmpv and follows the player.
    void start();
    // Stops following the player.
    void close();

    // Empty while libmpv draws the subtitles.
    const QString& text() const { return drawnByPlayer() ? m_noText : m_text; }
    const SubtitleStyle& style() const { return m_style; }
    bool shown() const { return !text().isEmpty(); }
    // Whether libmpv draws the subtitles itself (a bitmap or SSA/ASS track is selected).
    bool drawnByPlayer() const { return m_drawnByPlayer.value_or(false); }

    // Reads the style from the player settings again.
    void restyle();

    // Whether the selected subtitle track of the lists is one libmpv draws itself.
    static bool playerDrawnSelected(const MediaTracks& tracks, const SelectedTracks& selected);

Q_SIGNALS:
    void textChanged();
    void styleChanged();

private:
    void syncPlayerDrawing();

    AbstractMediaPlayer& m_player;
    QString m_text;
    const QString m_noText;
    SubtitleStyle m_style;
    std::optional<bool> m_drawnByPlayer;
    bool m_closed = false;
    std::vector<QMetaObject::Connection> m_subscriptions;
};
