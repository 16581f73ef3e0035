#pragma once

// The subtitle files of the player screen's current item: the files offered (the sidecar files
// of a library video, then the ones the user added, each path once), the one in force, and the
// ways to add one (the file picker, the online search). Selecting a file adds it to the shared
// player with libmpv's "cached" flag, so choosing a file again selects its track again instead
// of adding a second one; for a library video the choice is remembered.
//
// Owns: the list and the chosen file of the current item. Owned by the player screen; after
// close() a picker or search still open finishes without effect. UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AbstractMediaPlayer;
class PlayerControlsState;

struct SubtitleFilesServices {
    // The file picker: a path, or none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>()> pickFile;
    // The online search sheet opened with a query: the downloaded file, or none.
    std::function<QCoro::Task<std::optional<QString>>(QString query)> findSubtitles;
    // The key choices are remembered under (a library video), or none.
    std::function<std::optional<QString>()> recentKey;
    // The current item's title.
    std::function<QString()> title;
};

class SubtitleFiles : public QObject {
    Q_OBJECT

public:
    SubtitleFiles(AbstractMediaPlayer& player, PlayerControlsState& controls,
                  SubtitleFilesServices services, QObject* parent = nullptr);
    ~SubtitleFiles() override;

    // A new item: its sidecar files are offered, none is chosen; canAdd is false for an audio
    // item (no picker, no search).
    void reset(const QStringList& sidecars, bool canAdd);
    const QStringList& files() const { return m_files; }
    const std::optional<QString>& chosen() const { return m_chosen; }
    bool canAdd() const { return m_canAdd; }
    // An embedded track was chosen: no file is in force any more.
    void clearChosen();

    // Adds the file to the list (once) and selects it.
    void add(const QString& path, bool remember);
    // Makes the file, or no subtitle, the one in force.
    void select(const std::optional<QString>& path, bool remember);
    // Lets the user pick a file and adds it when it is a subtitle file.
    QCoro::Task<void> pick();
    // Runs the online search for the title and adds the downloaded file.
    QCoro::Task<void> find();

    // The screen closes.
    void close();

    // Whether the path names a subtitle file the picker accepts (.srt, .vtt, .ass, .ssa, .sub).
    static bool isSubtitleFile(const QString& path);

Q_SIGNALS:
    // The list or the chosen file changed.
    void changed();
    // A short message for the screen.
    void messageRequested(const QString& text);

private:
    void publishSources();

    AbstractMediaPlayer& m_player;
    PlayerControlsState& m_controls;
    SubtitleFilesServices m_services;
    QStringList m_files;
    std::optional<QString> m_chosen;
    bool m_canAdd = false;
    bool m_closed = false;
    async::AliveGuard m_alive; // last: dies first
};
