#pragma once

// The screen of one music playlist: its library songs in playlist order, moved by dragging, taken
// out by the menu or the selection bar, and added to through the song picker. Ids of songs the
// library does not hold now (an unplugged drive) stay in the playlist, at their places, through
// a reorder.
//
// Owns: nothing beyond its frame. UI thread.

#include "app/music/song_screen_state.h"

#include <QString>
#include <QStringList>

#include <functional>

class MusicPlaylistScreenState : public SongScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY changed FINAL)
    // "" when the playlist is gone.
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)

public:
    explicit MusicPlaylistScreenState(QObject* parent = nullptr);

    const QString& playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString& id);
    const QString& name() const { return m_name; }

    // The second index a drop reports: a row taken from `from` and dropped into gap `gap` (gaps
    // counted before it was taken out) lands at gap - 1 below itself, else at the gap.
    static int droppedAt(int from, int gap) { return from < gap ? gap - 1 : gap; }
    // The stored ids after the shown row `from` moved to `to`: the shown ids take the places of
    // shown ids in their new order; every other id keeps its place.
    static QStringList reordered(const QStringList& stored, const QStringList& shown, int from,
                                 int to);

    // A drag step: the row moves on screen at once; nothing is stored until the drop.
    Q_INVOKABLE void dragMove(int from, int to);
    // The drop of the row first at `from` into gap `gap`: stores the new order.
    Q_INVOKABLE void drop(int from, int gap);
    // Takes every occurrence of the row's song out of the playlist.
    Q_INVOKABLE void removeAt(int row);
    // Opens the song picker for this playlist.
    Q_INVOKABLE void addSongs();
    void selectionAction(const QString& action) override;

protected:
    void rebuild() override;

private:
    void store(QStringList ids);

    QString m_playlistId;
    QString m_name;
    // The shown order before a drag's steps moved rows.
    QStringList m_shown;
};
