/*
 * Each opening is a coroutine that builds a model, lists it as open, waits for the shower's task
 * and passes the answer to the matching apply method. The apply methods look the answer up in the
 * files or tracks as they are at that moment, so a choice that has gone in the meantime does
 * nothing. Two guards cover the wait: the alive token tells whether this object still exists, and
 * m_closed whether close() has run. If either says stop, the resumed coroutine applies nothing and
 * calls nothing on the screen.
 */
#include "app/player/track_sheets.h"

#include "app/platform/abstract_media_player.h"
#include "app/player/player_controls_state.h"
#include "app/player/player_requests.h"
#include "app/player/subtitle_log.h"
#include "app/player/subtitle_names.h"
#include "app/player/track_sheet_models.h"

#include <QQmlEngine>

#include <memory>

using player_requests::fireAndForget;

namespace {

const QString kSubtitleSheet = QStringLiteral("qrc:/Vexalune/player/SubtitleSheet.qml");
const QString kAudioTrackSheet = QStringLiteral("qrc:/Vexalune/player/AudioTrackSheet.qml");

// Deleted later, so the sheet's own deletion (queued just before) comes first and its bindings
// never see the model go.
struct LaterDelete {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Built outside the coroutines (GCC 12 miscompiles some brace lists inside one).
QVariantMap modelProperties(QObject* model) {
    return {{QStringLiteral("model"), QVariant::fromValue(model)}};
}

} // namespace

TrackSheets::TrackSheets(PlayerControlsState& controls, AbstractMediaPlayer& player,
                         TrackSheetInputs inputs, SheetShower show, QObject* parent)
    : QObject(parent), m_controls(controls), m_player(player), m_inputs(std::move(inputs)),
      m_show(std::move(show)) {}

TrackSheets::~TrackSheets() {
    // Detaches the models of sheets still open while the lists exist; after an earlier close()
    // this does nothing.
    close();
}

GlassSheetOptions TrackSheets::sheetOptions() {
    GlassSheetOptions options;
    options.backgroundColor = QColor::fromRgba(kSheetColor);
    options.isScrollControlled = true;
    options.maxHeightFraction = kMaxHeight;
    return options;
}

std::unique_ptr<SubtitleSheetModel> TrackSheets::makeSubtitleSheet() const {
    // The inputs may be left unset, and calling an empty std::function throws, so each is tested
    // first; an unset one counts as "no" here.
    const bool canAdd = m_inputs.canAddSubtitles && m_inputs.canAddSubtitles();
    return std::make_unique<SubtitleSheetModel>(
        m_controls, m_inputs.subtitleFiles ? m_inputs.subtitleFiles() : QStringList(),
        m_inputs.subtitleFile ? m_inputs.subtitleFile() : std::nullopt, canAdd,
        m_inputs.onStyleChanged);
}

std::unique_ptr<AudioTrackSheetModel> TrackSheets::makeAudioTrackSheet() const {
    return std::make_unique<AudioTrackSheetModel>(m_controls.tracks(), m_controls.selectedTracks());
}

QCoro::Task<void> TrackSheets::openSubtitleSheet() {
    const async::AliveToken alive = m_alive.token();
    if (m_closed) {
        co_return;
    }
    // Moves the model into a pointer with the deferred deleter. This frame owns it until the
    // coroutine ends, which is after the sheet has answered.
    std::unique_ptr<SubtitleSheetModel, LaterDelete> model(makeSubtitleSheet().release());
    // Without this the QML engine could take the model for its own and garbage-collect it,
    // although this frame deletes it too.
    QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
    m_subtitleSheets.append(model.get());
    // A copy in this frame: a coroutine of the function may outlive this object.
    const SheetShower show = m_show;
    QVariant answer;
    try {
        answer = co_await show(QUrl(kSubtitleSheet), modelProperties(model.get()), sheetOptions());
    } catch (const std::exception& error) {
        // The answer stays invalid, so a failed sheet goes on like a dismissed one: it leaves the
        // list, the screen is told, and nothing is applied.
        qCWarning(lcSubtitles) << "the subtitle sheet could not be shown:" << error.what();
    }
    // The token comes first, because m_closed may not be read once this object is gone.
    if (!alive.alive() || m_closed) {
        co_return;
    }
    m_subtitleSheets.removeAll(model.get());
    // Told before the choice is applied, so the screen knows the sheet is gone before a picker or
    // a search starts.
    if (m_inputs.onSheetClosed) {
        m_inputs.onSheetClosed();
    }
    applySubtitleChoice(answer);
}

// Takes the same steps as openSubtitleSheet() with its own list and apply method; here too no
// member may be touched between the wait and the token check.
QCoro::Task<void> TrackSheets::openAudioTrackSheet() {
    const async::AliveToken alive = m_alive.token();
    if (m_closed) {
        co_return;
    }
    std::unique_ptr<AudioTrackSheetModel, LaterDelete> model(makeAudioTrackSheet().release());
    QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
    m_audioSheets.append(model.get());
    const SheetShower show = m_show;
    QVariant answer;
    try {
        answer =
            co_await show(QUrl(kAudioTrackSheet), modelProperties(model.get()), sheetOptions());
    } catch (const std::exception& error) {
        qCWarning(lcSubtitles) << "the audio-track sheet could not be shown:" << error.what();
    }
    if (!alive.alive() || m_closed) {
        co_return;
    }
    m_audioSheets.removeAll(model.get());
    if (m_inputs.onSheetClosed) {
        m_inputs.onSheetClosed();
    }
    applyAudioChoice(answer);
}

void TrackSheets::applySubtitleChoice(const QVariant& answer) {
    // An invalid answer is a dismissal and changes nothing, unlike a valid but empty string, which
    // turns subtitles off below.
    if (m_closed || !answer.isValid()) {
        return;
    }
    const QString value = answer.toString();
    const QString filePrefix = QString::fromLatin1(subtitle_names::fileValuePrefix);
    if (value.isEmpty() || value == QLatin1String(subtitle_names::offValue)) {
        if (m_inputs.onSelectSubtitleFile) {
            m_inputs.onSelectSubtitleFile(std::nullopt, true);
        }
    } else if (value == QLatin1String(subtitle_names::pickAction)) {
        if (m_inputs.onPickSubtitleFile) {
            m_inputs.onPickSubtitleFile();
        }
    } else if (value == QLatin1String(subtitle_names::findAction)) {
        if (m_inputs.onFindSubtitles) {
            m_inputs.onFindSubtitles();
        }
    } else if (value.startsWith(filePrefix)) {
        // Only a path that is still in the list is selected; the text after the prefix is never
        // used as a path by itself.
        const QStringList files = m_inputs.subtitleFiles ? m_inputs.subtitleFiles() : QStringList();
        for (const QString& path : files) {
            if (filePrefix + path == value && m_inputs.onSelectSubtitleFile) {
                m_inputs.onSelectSubtitleFile(path, true);
            }
        }
    } else {
        for (const MediaTrack& track : m_controls.tracks().subtitle) {
            // Reached last, so the fixed values and the file prefix win over a track id of the
            // same text.
            if (track.id == value && !track.isPseudo()) {
                // Not awaited: the screen hears of the choice without waiting for the player to
                // carry it out.
                fireAndForget(m_player.selectSubtitleTrack(track.id), "subtitle track");
                if (m_inputs.onEmbeddedSubtitle) {
                    m_inputs.onEmbeddedSubtitle(track.id);
                }
            }
        }
    }
}

void TrackSheets::applyAudioChoice(const QVariant& answer) {
    if (m_closed || !answer.isValid()) {
        return;
    }
    const QString value = answer.toString();
    for (const MediaTrack& track : m_controls.tracks().audio) {
        // The id "no" is passed over, so this sheet cannot select it.
        if (track.id == value && track.id != u"no") {
            fireAndForget(m_player.selectAudioTrack(track.id), "audio track");
            if (m_inputs.onAudioTrack) {
                m_inputs.onAudioTrack(track.id);
            }
        }
    }
}

void TrackSheets::close() {
    if (m_closed) {
        return;
    }
    // Set before the models are detached: a coroutine that resumes during the loops returns at its
    // m_closed check and does not change the lists being walked.
    m_closed = true;
    for (const QPointer<SubtitleSheetModel>& model : std::as_const(m_subtitleSheets)) {
        if (model) {
            model->detach();
        }
    }
    for (const QPointer<AudioTrackSheetModel>& model : std::as_const(m_audioSheets)) {
        if (model) {
            model->detach();
        }
    }
    m_subtitleSheets.clear();
    m_audioSheets.clear();
}
