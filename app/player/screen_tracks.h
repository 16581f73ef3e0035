#pragma once

// The player screen's subtitles and audio tracks, wired together: the item's subtitle files
// (SubtitleFiles), the controls' subtitle and audio-track sheets (TrackSheets), the subtitles the
// screen draws over the picture (SubtitleOverlay), the file picker and the online search opened
// over the screen, and the embedded subtitle and audio track chosen, remembered for a library
// video.
//
// Owns: the three collaborators above. The picker and the search open only while the screen is
// open (after start(), before close()) and the item can take subtitles; after close() nothing is
// added or selected any more. UI thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AbstractMediaPlayer;
class PlayerControlsState;
class ScreenDialogs;
class SubtitleFiles;
class SubtitleOverlay;
class TrackSheets;
struct PlayerScreenServices;

class ScreenTracks : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The key the item's choices are remembered under (a library video), or none.
        std::function<std::optional<QString>()> recentKey;
        // The item's local file, or none (the picker opens in its folder).
        std::function<std::optional<QString>()> localFile;
        // The item's title (the online search's query).
        std::function<QString()> title;
        // False for an audio item: no picker, no search.
        std::function<bool()> canAddSubtitles;
        // A sheet, the picker or the search has ended: the screen takes its keys back.
        std::function<void()> reclaimKeys;
    };

    // The services and dialogs must outlive the tracks.
    ScreenTracks(AbstractMediaPlayer& player, PlayerControlsState& controls,
                 const PlayerScreenServices& services, ScreenDialogs& dialogs, Hooks hooks,
                 QObject* parent = nullptr);
    ~ScreenTracks() override;

    const QStringList& files() const;
    const std::optional<QString>& chosenFile() const;
    SubtitleOverlay* overlay() const { return m_overlay.get(); }
    TrackSheets& sheets() const { return *m_sheets; }
    // The track sheets open now.
    int openSheets() const;

    // The screen opens: it draws text subtitles itself from here on.
    void start();
    // The screen closes: the sheets close, late answers apply nothing; once.
    void close();

    // A new item is ready with its sidecar files.
    void itemReady(const QStringList& sidecars);
    // The file remembered for the item, selected again.
    void restore(const QString& path);
    // Adds a file to the item's list and selects it; selects a file or none.
    void add(const QString& path, bool remember);
    void select(const std::optional<QString>& path, bool remember);
    // The file picker, opened in the folder of the item's file, and the online search.
    void pickFile();
    void findOnline();
    // An embedded subtitle or an audio track was chosen: remembered for a library video.
    void embeddedSubtitleChosen(const QString& trackId);
    void audioTrackChosen(const QString& trackId);

Q_SIGNALS:
    // The files, the chosen file or the subtitle style changed.
    void changed();
    // A short message for the screen.
    void messageRequested(const QString& text);

private:
    bool canOpenDialog() const;

    ScreenDialogs& m_dialogs;
    Hooks m_hooks;
    bool m_started = false;
    bool m_closed = false;
    std::unique_ptr<SubtitleFiles> m_files;
    std::unique_ptr<SubtitleOverlay> m_overlay;
    std::unique_ptr<TrackSheets> m_sheets;
};
