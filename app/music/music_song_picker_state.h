#pragma once

// The song picker of a music playlist: the library's songs that the playlist lacks (worked out
// once, when the picker opens), filtered by the query, chosen by taps and added together in
// library order, chosen songs hidden by the query included.
//
// Owns: its rows and the chosen ids. UI thread.

#include "app/models/media_asset.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

class MusicSongPickerState : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY changed FINAL)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed FINAL)
    Q_PROPERTY(int candidateCount READ candidateCount NOTIFY changed FINAL)
    Q_PROPERTY(int count READ count NOTIFY changed FINAL)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY changed FINAL)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, ChosenRole };

    explicit MusicSongPickerState(QObject* parent = nullptr);

    const QString& playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString& id);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    int candidateCount() const { return int(m_candidates.size()); }
    int count() const { return int(m_shown.size()); }
    int chosenCount() const { return int(m_chosen.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void toggle(int row);
    // Adds the chosen songs to the playlist, then asks the page to close.
    Q_INVOKABLE void add();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    void filter();
    // The songs of the library the playlist lacks.
    void findCandidates();

    bool m_complete = false;
    QString m_playlistId;
    QString m_query;
    QList<MediaAssetPtr> m_candidates;
    QList<MediaAssetPtr> m_shown;
    QSet<QString> m_chosen;
};
