#include "app/player/subtitle_files.h"

#include "app/l10n/app_strings.h"
#include "app/library/video_choices.h"
#include "app/library/video_memory_store.h"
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
    if (m_chosen) {
        m_chosen.reset();
        Q_EMIT changed();
    }
}

void SubtitleFiles::add(const QString& path, bool remember) {
    if (m_closed) {
        return;
    }
    if (!m_files.contains(path)) {
        m_files.append(path);
        publishSources();
    }
    select(path, remember);
}

void SubtitleFiles::select(const std::optional<QString>& path, bool remember) {
    if (m_closed) {
        return;
    }
    m_chosen = path;
    Q_EMIT changed();
    if (path) {
        // "cached": a file added before is selected again, not added a second time.
        fireAndForget(m_player.addSubtitle(*path, SubtitleSelect::Cached), "subtitle file");
    } else {
        fireAndForget(m_player.selectSubtitleTrack(QString::fromLatin1(subtitle_names::offValue)),
                      "subtitles off");
    }
    const std::optional<QString> key = m_services.recentKey();
    if (remember && key) {
        const QString choice =
            path ? VideoChoices::subtitleFile(*path) : VideoChoices::subtitlesOff();
        fireAndForget(VideoMemoryStore::setSubtitle(*key, choice), "remember subtitle");
    }
}

bool SubtitleFiles::isSubtitleFile(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = QLatin1Char('.') + (dot < 0 ? path : path.mid(dot + 1)).toLower();
    return std::any_of(std::begin(subtitle_names::pickedExtensions),
                       std::end(subtitle_names::pickedExtensions),
                       [&extension](const char* e) { return extension == QLatin1String(e); });
}

QCoro::Task<void> SubtitleFiles::pick() {
    const async::AliveToken alive = m_alive.token();
    if (m_closed || !m_services.pickFile) {
        co_return;
    }
    // A copy in this frame: a coroutine of the function may outlive this object.
    const auto pickPath = m_services.pickFile;
    const std::optional<QString> path = co_await pickPath();
    if (!path || !alive.alive() || m_closed) {
        co_return;
    }
    const AppStrings& strings = AppStrings::current();
    if (!isSubtitleFile(*path)) {
        Q_EMIT messageRequested(strings.notASubtitleFile());
        co_return;
    }
    add(*path, true);
    Q_EMIT messageRequested(strings.subtitleAdded());
}

QCoro::Task<void> SubtitleFiles::find() {
    const async::AliveToken alive = m_alive.token();
    if (m_closed || !m_services.findSubtitles) {
        co_return;
    }
    const QString query = OpenSubtitles::cleanQuery(m_services.title());
    const auto searchOnline = m_services.findSubtitles;
    const std::optional<QString> file = co_await searchOnline(query);
    if (!file || !alive.alive() || m_closed) {
        co_return;
    }
    add(*file, true);
    Q_EMIT messageRequested(AppStrings::current().subtitleAdded());
}

void SubtitleFiles::close() {
    m_closed = true;
}

void SubtitleFiles::publishSources() {
    m_controls.setSubtitleSources(!m_files.isEmpty(), m_canAdd);
}
