/*
 * Keeps the subtitle files of one item and drives the player's choice among them. Whatever way a
 * file comes in, it ends in selectFile(), which asks the player to load it and, after the wait,
 * applies the outcome only if the object is alive and open and no newer selection has raised
 * m_selections. The Memory value says what happens to the stored choice: it is written, left
 * alone, or dropped when the file is refused. Changes to the list also reach the controls through
 * publishSources().
 */
#include "app/player/subtitle_files.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/stores/video_memory_store.h"
#include "app/library/video_choices.h"
#include "app/platform/abstract_media_player.h"
#include "app/player/open_subtitles.h"
#include "app/player/player_controls_state.h"
#include "app/player/player_requests.h"
#include "app/player/subtitle_log.h"
#include "app/player/subtitle_names.h"

#include <QDir>

#include <algorithm>
#include <iterator>

using player_requests::fireAndForget;

SubtitleFiles::SubtitleFiles(AbstractMediaPlayer& player, PlayerControlsState& controls,
                             SubtitleFilesServices services, QObject* parent)
    : QObject(parent), m_player(player), m_controls(controls), m_services(std::move(services)) {}

SubtitleFiles::~SubtitleFiles() = default;

void SubtitleFiles::reset(const QStringList& sidecars, bool canAdd) {
    // Outdates an add still running for the item before, so its result cannot touch the new one.
    m_selections.next();
    m_files.clear();
    for (const QString& path : sidecars) {
        if (!m_files.contains(path)) {
            m_files.append(path);
        }
    }
    m_chosen.reset();
    m_canAdd = canAdd;
    publishSources();
    Q_EMIT changed();
}

void SubtitleFiles::clearChosen() {
    // Raised even when no file is chosen: one may still be loading and would otherwise become the
    // chosen file later.
    m_selections.next();
    if (m_chosen) {
        m_chosen.reset();
        Q_EMIT changed();
    }
}

void SubtitleFiles::append(const QString& path) {
    if (!m_files.contains(path)) {
        m_files.append(path);
        publishSources();
        Q_EMIT changed();
    }
}

void SubtitleFiles::add(const QString& path, bool remember) {
    if (m_closed) {
        return;
    }
    append(path);
    select(path, remember);
}

void SubtitleFiles::restore(const QString& path) {
    if (m_closed) {
        return;
    }
    append(path);
    async::detach(selectFile(path, Memory::ForgetOnFailure),
                  QStringLiteral("remembered subtitle file"));
}

void SubtitleFiles::select(const std::optional<QString>& path, bool remember) {
    if (m_closed) {
        return;
    }
    if (path) {
        async::detach(selectFile(*path, remember ? Memory::Remember : Memory::Keep),
                      QStringLiteral("subtitle file"));
        return;
    }
    // Turning subtitles off counts as a selection too, so a file still loading cannot become the
    // chosen one afterwards.
    m_selections.next();
    if (m_chosen) {
        m_chosen.reset();
        Q_EMIT changed();
    }
    fireAndForget(m_player.selectSubtitleTrack(QString::fromLatin1(subtitle_names::offValue)),
                  "subtitles off");
    const std::optional<QString> key = m_services.recentKey();
    // Off is stored as a choice of its own, unlike the empty value with which selectFile() forgets
    // one.
    if (remember && key) {
        fireAndForget(VideoMemoryStore::setSubtitle(*key, VideoChoices::subtitlesOff()),
                      "remember subtitle");
    }
}

// The path is taken by value, because a caller's reference may be gone by the time the player
// answers.
QCoro::Task<bool> SubtitleFiles::selectFile(QString path, Memory memory) {
    const async::AliveToken alive = m_alive.token();
    // Drawn before the wait: if file B is selected while A still loads, A's number is no longer
    // current and only B is applied.
    const quint64 selection = m_selections.next();
    bool read = true;
    try {
        // "cached": a file added before is selected again, not added a second time.
        co_await m_player.addSubtitle(path, SubtitleSelect::Cached);
    } catch (const std::exception& error) {
        // The path is the user's: not logged.
        qCWarning(lcSubtitles) << "the player refused a subtitle file:" << error.what();
        read = false;
    }
    // The token comes first, because the other two checks read members that are gone once the
    // object is destroyed. An outdated refusal ends here as well, without a message and without
    // turning off the newer choice.
    if (!alive.alive() || m_closed || !m_selections.isCurrent(selection)) {
        co_return false;
    }
    const std::optional<QString> key = m_services.recentKey();
    if (!read) {
        fireAndForget(m_player.selectSubtitleTrack(QString::fromLatin1(subtitle_names::offValue)),
                      "subtitles off");
        if (m_chosen) {
            m_chosen.reset();
            Q_EMIT changed();
        }
        // Only while it is still the remembered choice: the user may have chosen since.
        if (memory == Memory::ForgetOnFailure && key &&
            VideoMemoryStore::choicesFor(*key).subtitle == VideoChoices::subtitleFile(path)) {
            fireAndForget(VideoMemoryStore::setSubtitle(*key, std::nullopt), "forget subtitle");
        }
        Q_EMIT messageRequested(AppStrings::current().subtitleUnreadable());
        co_return false;
    }
    m_chosen = path;
    Q_EMIT changed();
    if (memory == Memory::Remember && key) {
        fireAndForget(VideoMemoryStore::setSubtitle(*key, VideoChoices::subtitleFile(path)),
                      "remember subtitle");
    }
    co_return true;
}

QCoro::Task<bool> SubtitleFiles::addAndSelect(QString path) {
    append(path);
    // Not a coroutine itself: the file is listed at once and the task of selectFile() is handed
    // back.
    return selectFile(std::move(path), Memory::Remember);
}

bool SubtitleFiles::isSubtitleFile(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Takes the part after the last dot in lower case: "Film.en.SRT" gives ".srt" and passes,
    // "film.srt.bak" gives ".bak" and does not. Without a dot the whole path is used, so a bare
    // "srt" passes.
    const QString extension = QLatin1Char('.') + (dot < 0 ? path : path.mid(dot + 1)).toLower();
    return std::any_of(std::begin(subtitle_names::pickedExtensions),
                       std::end(subtitle_names::pickedExtensions),
                       [&extension](const char* e) { return extension == QLatin1String(e); });
}

QCoro::Task<void> SubtitleFiles::pick(std::optional<QString> folder) {
    const async::AliveToken alive = m_alive.token();
    if (m_closed || !m_services.pickFile) {
        co_return;
    }
    // A copy in this frame: a coroutine of the function may outlive this object.
    const auto pickPath = m_services.pickFile;
    const std::optional<QString> path = co_await pickPath(std::move(folder));
    if (!path || !alive.alive() || m_closed) {
        co_return;
    }
    if (!isSubtitleFile(*path)) {
        Q_EMIT messageRequested(AppStrings::current().notASubtitleFile());
        co_return;
    }
    const bool read = co_await addAndSelect(*path);
    // A false result needs no message here: a refusal has shown its own, and an overtaken add
    // stays silent.
    if (read && alive.alive()) {
        Q_EMIT messageRequested(AppStrings::current().subtitleAdded());
    }
}

QCoro::Task<void> SubtitleFiles::find() {
    const async::AliveToken alive = m_alive.token();
    if (m_closed || !m_services.findSubtitles) {
        co_return;
    }
    const QString query = OpenSubtitles::cleanQuery(m_services.title());
    // Copied for the same reason as in pick(): the running search may outlive this object.
    const auto searchOnline = m_services.findSubtitles;
    const std::optional<QString> file = co_await searchOnline(query);
    if (!file || !alive.alive() || m_closed) {
        co_return;
    }
    const bool read = co_await addAndSelect(*file);
    if (read && alive.alive()) {
        Q_EMIT messageRequested(AppStrings::current().subtitleAdded());
    }
}

void SubtitleFiles::close() {
    // Nothing is cancelled; running coroutines see the flag when they resume and stop there.
    m_closed = true;
}

void SubtitleFiles::publishSources() {
    m_controls.setSubtitleSources(!m_files.isEmpty(), m_canAdd);
}
