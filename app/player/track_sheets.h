#pragma once

// The controls' subtitle and audio-track sheets: each opening makes its model from the controls'
// track lists and the screen's subtitle files, shows it in a glass sheet, and applies what the
// user chose once the sheet has closed (select the track or file, tell the screen so it
// remembers the choice, or run the picker or the online search).
//
// Owns: the models of the open sheets. Owned by the player screen; close() closes the open
// sheets and nothing acts afterwards. UI thread.

#include "app/async/alive_guard.h"
#include "app/look/glass_sheet.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class AbstractMediaPlayer;
class AudioTrackSheetModel;
class PlayerControlsState;
class SubtitleSheetModel;

// What the sheets read and call on the screen's side.
struct TrackSheetInputs {
    std::function<QStringList()> subtitleFiles;
    std::function<std::optional<QString>()> subtitleFile;
    // False for an audio item: no picker and no search entries.
    std::function<bool()> canAddSubtitles;
    std::function<void(const std::optional<QString>& file, bool remember)> onSelectSubtitleFile;
    std::function<void(const QString& trackId)> onEmbeddedSubtitle;
    std::function<void(const QString& trackId)> onAudioTrack;
    std::function<void()> onStyleChanged;
    std::function<void()> onPickSubtitleFile;
    std::function<void()> onFindSubtitles;
    // A sheet has closed, chosen or not (the screen takes its keys back).
    std::function<void()> onSheetClosed;
};

// Shows a glass sheet of a module file with its properties: the value it closed with, or an
// invalid one when dismissed.
using SheetShower = std::function<QCoro::Task<QVariant>(QUrl content, QVariantMap properties,
                                                        GlassSheetOptions options)>;

class TrackSheets : public QObject {
    Q_OBJECT

public:
    // The dark grey of the sheets and their height limit (a fraction of the window's).
    static constexpr unsigned kSheetColor = 0xFF1C1C1E;
    static constexpr double kMaxHeight = 0.85;

    TrackSheets(PlayerControlsState& controls, AbstractMediaPlayer& player, TrackSheetInputs inputs,
                SheetShower show, QObject* parent = nullptr);
    ~TrackSheets() override;

    QCoro::Task<void> openSubtitleSheet();
    QCoro::Task<void> openAudioTrackSheet();

    // What a sheet closed with, applied (public for tests; an unknown value does nothing).
    void applySubtitleChoice(const QVariant& value);
    void applyAudioChoice(const QVariant& value);

    // The sheets' models as an opening would make them.
    std::unique_ptr<SubtitleSheetModel> makeSubtitleSheet() const;
    std::unique_ptr<AudioTrackSheetModel> makeAudioTrackSheet() const;

    // The screen closes: open sheets close, nothing is applied any more.
    void close();
    // How many of these sheets are open.
    int openSheets() const {
        return static_cast<int>(m_subtitleSheets.size() + m_audioSheets.size());
    }

    static GlassSheetOptions sheetOptions();

private:
    PlayerControlsState& m_controls;
    AbstractMediaPlayer& m_player;
    TrackSheetInputs m_inputs;
    SheetShower m_show;
    QList<QPointer<SubtitleSheetModel>> m_subtitleSheets;
    QList<QPointer<AudioTrackSheetModel>> m_audioSheets;
    bool m_closed = false;
    async::AliveGuard m_alive; // last: dies first
};
