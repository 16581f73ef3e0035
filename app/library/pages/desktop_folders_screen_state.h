#pragma once

// The state of the desktop folders page (DesktopFoldersScreen.qml, "Folders on this PC"): the
// folders the scan walks for videos and for music, each list edited in place and stored whole
// after every change (DesktopMedia::setFolders, which drops the cached scans). A folder already
// listed (compared as DesktopMedia::pathKey compares paths) is not added again. A change of the
// music folders reloads the music library (MusicFoldersReload: a change made while it loads
// starts one load when that load ends).
//
// Owns: its copies of the two lists. After each wait its coroutines check that the state still
// exists. UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DesktopFoldersScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(QStringList videoFolders READ videoFolders NOTIFY changed FINAL)
    Q_PROPERTY(QStringList musicFolders READ musicFolders NOTIFY changed FINAL)

public:
    explicit DesktopFoldersScreenState(QObject* parent = nullptr);

    bool loading() const { return !m_video || !m_music; }
    QStringList videoFolders() const { return m_video.value_or(QStringList()); }
    QStringList musicFolders() const { return m_music.value_or(QStringList()); }

    QCoro::Task<void> load();
    // Asks the folder picker and appends the folder unless it is listed already.
    Q_INVOKABLE void add(bool music);
    QCoro::Task<void> addTask(bool music);
    // Takes the first entry equal to the path out.
    Q_INVOKABLE void remove(const QString& path, bool music);
    QCoro::Task<void> removeTask(QString path, bool music);

    // QQmlParserStatus
    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> save(QStringList paths, bool music);
    std::optional<QStringList>& list(bool music) { return music ? m_music : m_video; }

    std::optional<QStringList> m_video;
    std::optional<QStringList> m_music;

    // Last: it dies first, so a coroutine resumed during destruction sees the state as gone.
    async::AliveGuard m_alive;
};
