#pragma once

// The "Last added" and "Most played" screens: the newest or the most played songs of the library
// (at most 100), the most played with how often each was played.
//
// Owns: nothing beyond its frame. UI thread.

#include "app/music/song_screen_state.h"

class MusicSmartListState : public SongScreenState {
    Q_OBJECT
    QML_ELEMENT
    // "lastAdded" or "mostPlayed"; set once by the page.
    Q_PROPERTY(QString list READ list WRITE setList NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY changed FINAL)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed FINAL)

public:
    explicit MusicSmartListState(QObject* parent = nullptr);

    const QString& list() const { return m_list; }
    void setList(const QString& list);
    bool mostPlayed() const { return m_list == u"mostPlayed"; }
    QString title() const;
    QString emptyIcon() const;
    QString emptyTitle() const;

protected:
    void rebuild() override;

private:
    QString m_list;
};
