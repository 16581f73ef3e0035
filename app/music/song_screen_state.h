#pragma once

// The frame shared by the smart-list, group and playlist screens: the library followed while the
// screen lives, a selection of its own, the song list model of what it lists, and the back key
// that clears the selection before it leaves. A subclass says what it lists in rebuild(), which
// runs at the start and whenever the library notifies.
//
// Owns: its selection and song list model. UI thread.

#include "app/models/media_asset.h"
#include "app/music/song_list_model.h"
#include "app/music/song_selection.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

class SongScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("the frame of the music song screens")
    Q_PROPERTY(SongSelection* selection READ selection CONSTANT FINAL)
    Q_PROPERTY(SongListModel* songs READ songs CONSTANT FINAL)

public:
    explicit SongScreenState(QObject* parent = nullptr);

    SongSelection* selection() { return &m_selection; }
    SongListModel* songs() { return &m_songs; }

    // True (and the selection cleared) while songs are selected: the screen stays.
    Q_INVOKABLE bool handleBack();
    // The selection bar's actions on the listed songs (see MusicTabState::selectionAction), and
    // "removeFromPlaylist" on a playlist screen.
    Q_INVOKABLE virtual void selectionAction(const QString& action);

    // QQmlParserStatus: the screen's arguments are set once the component is complete.
    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();

protected:
    virtual void rebuild() = 0;
    // Rebuilds and notifies once the component is complete (an argument set later).
    void refresh();

    SongSelection m_selection;
    SongListModel m_songs;

private:
    bool m_complete = false;
};
