#pragma once

// The subtitle files of the player screen's current item: the files offered (the sidecar files
// of a local video, then the ones the user added, each path once), the one in force, and the
// ways to add one (the file picker, the online search). Selecting a file adds it to the shared
// player with libmpv's "cached" flag, so choosing a file again selects its track again instead
// of adding a second one. A file is in force, and remembered for a library video, only once the
// player has read it: one it refuses turns subtitles off (the track shown before would stay on
// screen otherwise), is not chosen, says so, and is forgotten when it was the remembered one.
// The latest selection wins: an add still running when another choice (or the next item) comes
// applies nothing.
//
// Owns: the list and the chosen file of the current item. Owned by the player screen; after
// close() a picker or search still open finishes without effect. UI thread.

#include "app/async/alive_guard.h"
#include "app/async/generation.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AbstractMediaPlayer;
class PlayerControlsState;

struct SubtitleFilesServices {
    // The file picker opened in a folder (none: the picker's own choice): a path, or none when
    // cancelled.
    std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> folder)> pickFile;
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
    // Adds the file remembered for the item and selects it without remembering it again; a file
    // the player refuses is forgotten.
    void restore(const QString& path);
    // Makes the file, or no subtitle, the one in force.
    void select(const std::optional<QString>& path, bool remember);
    // Lets the user pick a file (the picker opens in `folder`) and adds it when it is a
    // subtitle file.
    QCoro::Task<void> pick(std::optional<QString> folder = std::nullopt);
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
    enum class Memory { Remember, Keep, ForgetOnFailure };

    void append(const QString& path);
    // Selects the file once the player has read it; true when it is in force.
    QCoro::Task<bool> selectFile(QString path, Memory memory);
    QCoro::Task<bool> addAndSelect(QString path);
    void publishSources();

    AbstractMediaPlayer& m_player;
    PlayerControlsState& m_controls;
    SubtitleFilesServices m_services;
    QStringList m_files;
    std::optional<QString> m_chosen;
    bool m_canAdd = false;
    bool m_closed = false;
    // Raised by every selection, a new item and an embedded track.
    async::Generation m_selections;
    async::AliveGuard m_alive; // last: dies first
};
