#pragma once

// The rows of one song list (a tab of the music tab, search results, a smart list, a group or a
// playlist): per song its title, subtitle and section heading and its marks (favourite,
// selected, the controller's current song and whether it plays), all read when a delegate asks,
// so setting a list of 50,000 songs costs only the comparison with the one shown. A new list
// changes only the rows that differ from the shown ones (the common head and tail stay), so the
// view keeps its place. Taps, long presses and the play bar act on the list shown; rows can be
// moved for a playlist's drag.
//
// Owns: the rows. Reads the library, the controller and the screen's selection, which outlive
// it. UI thread.

#include "app/models/media_asset.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class SongSelection;

class SongListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a music screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,    // the display title, "Song" when none
        SubtitleRole, // artist, duration and the list's detail, joined by " • "
        SectionRole,  // the heading of the row's run; "" in lists without headings
        FavoriteRole,
        SelectedRole,
        CurrentRole,  // the controller's current song
        PlayingRole,  // current and the controller plays
        EditableRole, // its tags can be edited (an MP3 file)
    };

    // A song's heading, or its extra subtitle text.
    using SongText = std::function<QString(const MediaAsset&)>;

    // `context` is the screen the list acts for (messages and pages are its).
    SongListModel(SongSelection& selection, QObject* context, QObject* parent = nullptr);

    void setSongs(QList<MediaAssetPtr> songs, SongText section = {}, SongText detail = {});
    const QList<MediaAssetPtr>& songs() const { return m_songs; }
    // Marks (favourites, the current song, the selection) may have changed.
    void refreshMarks();
    // Moves the row shown, as a drag does before it is dropped.
    void moveRow(int from, int to);

    int count() const { return int(m_songs.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Outside a selection plays the list from the row; inside toggles it.
    Q_INVOKABLE void tap(int row);
    Q_INVOKABLE void longPress(int row);
    Q_INVOKABLE void playAll();
    Q_INVOKABLE void shuffleAll();
    Q_INVOKABLE QString idAt(int row) const;

    // A song menu entry on the row's song: "playNext", "addToQueue", "addToPlaylist",
    // "favorite" (adds or removes the mark), "share", "details", "editTags" or "delete".
    Q_INVOKABLE void menuAction(int row, const QString& action);
    // The ids of every row, in order.
    QStringList ids() const;
    // The tag editor handles MP3 files only (::canEditTags).
    static bool canEditTags(const MediaAsset& song);

Q_SIGNALS:
    void countChanged();

private:
    QString subtitleOf(const MediaAsset& song) const;
    // The song of the row as a list of one; empty outside the rows.
    QList<MediaAssetPtr> songAt(int row) const;

    SongSelection& m_selection;
    QObject* m_context;
    QList<MediaAssetPtr> m_songs;
    SongText m_section;
    SongText m_detail;
};
