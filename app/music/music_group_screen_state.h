#pragma once

// The screen of one album, artist, genre or folder: the group of the library's current grouping
// whose key is the screen's, looked up again whenever the library changes (so it follows tag
// edits and reloads; a group that is gone shows the empty page). An album has a header (its
// cover, name, artist, number of songs and their total time); an artist's songs are headed by
// their album.
//
// Owns: nothing beyond its frame. UI thread.

#include "app/music/song_group.h"
#include "app/music/song_screen_state.h"

#include <QList>
#include <QString>

#include <optional>

class MusicGroupScreenState : public SongScreenState {
    Q_OBJECT
    QML_ELEMENT
    // "album", "artist", "genre" or "folder", the group's key and its name when opened; set once.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed FINAL)
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed FINAL)
    Q_PROPERTY(bool found READ found NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed FINAL)
    // "n songs • total time" of the album header.
    Q_PROPERTY(QString details READ details NOTIFY changed FINAL)
    Q_PROPERTY(QString coverId READ coverId NOTIFY changed FINAL)
    // An album with at least one song the tag editor can open.
    Q_PROPERTY(bool canEditAlbum READ canEditAlbum NOTIFY changed FINAL)

public:
    explicit MusicGroupScreenState(QObject* parent = nullptr);

    // The library's grouping of the kind; none for another kind.
    static std::optional<QList<SongGroup>> groupingOf(const QString& kind);
    // "n songs • h:mm:ss" of the songs' whole seconds added up.
    static QString detailsOf(const QList<MediaAssetPtr>& songs);

    const QString& kind() const { return m_kind; }
    void setKind(const QString& kind);
    const QString& groupId() const { return m_groupId; }
    void setGroupId(const QString& id);
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    bool found() const { return m_group.has_value(); }
    QString name() const { return m_group ? m_group->name : QString(); }
    QString subtitle() const { return m_group ? m_group->subtitle.value_or(QString()) : QString(); }
    QString details() const;
    QString coverId() const;
    bool canEditAlbum() const;

    // Opens the album tag editor on the album's songs. A save makes their covers load again,
    // and closes this screen when the album is gone (its name changed).
    Q_INVOKABLE void editAlbum();

Q_SIGNALS:
    void closeRequested();

protected:
    void rebuild() override;

private:
    QString m_kind;
    QString m_groupId;
    QString m_title;
    std::optional<SongGroup> m_group;
};
