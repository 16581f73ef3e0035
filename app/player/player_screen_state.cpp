#include "app/player/player_screen_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/platform/media_player_error.h"
#include "app/platform/mpv_names.h"
#include "app/player/player_screen_names.h"
#include "app/shell/screen_timer.h"
#include "app/player/player_log.h"
#include "app/player/audio_handler.h"
#include "app/player/playback_audio_handler.h"
#include "app/library/recent_store.h"
#include "app/network/stream_progress_store.h"
#include "app/library/video_choices.h"
#include "app/library/video_memory_store.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>

using std::chrono::milliseconds;

namespace {

PlaybackAudioHandler* g_testHandler = nullptr;
std::optional<PlayerScreenServices> g_testServices;

PlaybackAudioHandler* sharedHandler() {
    return g_testHandler != nullptr ? g_testHandler : &audioHandler();
}

PlayerScreenServices sharedServices() {
    return g_testServices ? *g_testServices : PlayerScreenServices::defaults();
}

bool listsAudio(const MediaTracks& tracks) {
    return std::any_of(tracks.audio.cbegin(), tracks.audio.cend(),
                       [](const MediaTrack& track) { return !track.isPseudo(); });
}

bool onlyPseudo(const QList<MediaTrack>& tracks) {
    return std::all_of(tracks.cbegin(), tracks.cend(),
                       [](const MediaTrack& track) { return track.isPseudo(); });
}

// Runs a player request nobody waits for; its failure is not the user's to see.
void fireAndForget(QCoro::Task<void>&& task, const char* what) {
    async::detach(
        [](QCoro::Task<void> request, const char* name) -> QCoro::Task<void> {
            try {
                co_await request;
            } catch (const std::exception& error) {
                qCDebug(lcPlayerScreen) << name << "failed:" << error.what();
            }
        }(std::move(task), what),
        QString::fromLatin1(what));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction, inputs, opening and closing

PlayerScreenState::PlayerScreenState(QObject* parent)
    : PlayerScreenState(*sharedHandler(), sharedServices(), parent) {}

PlayerScreenState::PlayerScreenState(PlaybackAudioHandler& handler, PlayerScreenServices services,
                                     QObject* parent)
    : QObject(parent), m_handler(&handler), m_services(std::move(services)),
      m_previews(std::make_unique<SeekPreviewController>()) {
    if (!m_services.setFullscreen) {
        m_services.setFullscreen = [](bool) -> QCoro::Task<void> { co_return; };
    }
    if (!m_services.heroPicture) {
        m_services.heroPicture = [](const MediaAsset&) -> std::optional<QByteArray> {
            return std::nullopt;
        };
    }
    if (!m_services.sidecarSubtitles) {
        m_services.sidecarSubtitles = [](QString) -> QCoro::Task<QStringList> { co_return {}; };
    }
    if (!m_services.fileExists) {
        m_services.fileExists = [](QString) -> QCoro::Task<bool> { co_return false; };
    }
    if (!m_services.screenBrightness) {
        m_services.screenBrightness = []() -> QCoro::Task<std::optional<double>> {
            co_return std::nullopt;
        };
    }
    m_controls = std::make_unique<PlayerControlsState>(player(), m_previews.get());
    m_controls->setSeekSeconds(PlayerPrefs::tapSec);
    m_progressTimer = makeTimer(true, &PlayerScreenState::writeProgress);
    m_failureTimer = makeTimer(false, &PlayerScreenState::runFailureCheck);
    m_openWatchTimer = makeTimer(false, &PlayerScreenState::onOpenWatch);
    m_bufferingTimer = makeTimer(false, &PlayerScreenState::onBufferingTimer);
    m_hideTimer = makeTimer(false, &PlayerScreenState::onHideTimer);
    m_unlockTimer = makeTimer(false, &PlayerScreenState::onUnlockTimer);
}

PlayerScreenState::~PlayerScreenState() {
    dispose();
}

void PlayerScreenState::setSharedForTesting(PlaybackAudioHandler* handler,
                                            const PlayerScreenServices* services) {
    g_testHandler = handler;
    g_testServices = services ? std::optional<PlayerScreenServices>(*services) : std::nullopt;
}

QVariant PlayerScreenState::itemsValue(const QList<PlayItem>& items) {
    return QVariant::fromValue(items);
}

void PlayerScreenState::setItemsValue(const QVariant& value) {
    if (!value.isValid()) {
        return; // not given yet (the page binds it to its route)
    }
    if (!value.canConvert<QList<PlayItem>>()) {
        qCWarning(lcPlayerScreen) << "the player screen was given no list of items";
        return;
    }
    setItems(value.value<QList<PlayItem>>());
}

void PlayerScreenState::setItems(QList<PlayItem> items) {
    if (m_started) {
        return;
    }
    m_items = std::move(items);
    Q_EMIT inputsChanged();
}

void PlayerScreenState::setStartIndex(int index) {
    if (m_started || m_startIndex == index) {
        return;
    }
    m_startIndex = index;
    Q_EMIT inputsChanged();
}

void PlayerScreenState::setShuffle(bool shuffle) {
    if (m_started || m_shuffleInput == shuffle) {
        return;
    }
    m_shuffleInput = shuffle;
    Q_EMIT inputsChanged();
}

void PlayerScreenState::setHeroTag(const QString& tag) {
    if (m_started) {
        return;
    }
    m_heroTag = tag.isEmpty() ? std::nullopt : std::optional<QString>(tag);
    Q_EMIT inputsChanged();
}

QObject* PlayerScreenState::playerObject() const {
    return &m_handler->player();
}

AbstractMediaPlayer& PlayerScreenState::player() const {
    return m_handler->player();
}

ScreenTimers& PlayerScreenState::timers() const {
    return m_services.timers != nullptr ? *m_services.timers : ScreenTimers::system();
}

std::unique_ptr<ScreenTimer> PlayerScreenState::makeTimer(bool repeating,
                                                          void (PlayerScreenState::*slot)()) {
    // The timers die with this object, so their callbacks never outlive it.
    return timers().create(repeating, [this, slot] { (this->*slot)(); });
}

void PlayerScreenState::componentComplete() {
    start();
}

void PlayerScreenState::start() {
    if (m_started || m_disposed) {
        return;
    }
    if (m_items.isEmpty()) {
        qCWarning(lcPlayerScreen) << "the player screen was opened without items";
        return;
    }
    m_started = true;
    m_queue.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        m_queue.push_back(QueueEntry{m_items.at(i), i});
    }
    m_currentIndex = std::clamp(m_startIndex, 0, queueLength() - 1);
    m_repeat = PlayerPrefs::repeat;

    // 1-2: the opening picture of the first item.
    const PlayItem& first = currentItem();
    m_initialAssetId = first.id();
    if (m_heroTag && first.asset()) {
        m_heroPicture = m_services.heroPicture(*first.asset());
    }
    // 3
    if (m_shuffleInput) {
        applyShuffle(true);
    }
    AbstractMediaPlayer& p = player();
    // 4-6
    m_completedSubscription =
        connect(&p, &AbstractMediaPlayer::completedChanged, this, &PlayerScreenState::onCompleted);
    fireAndForget(p.setRate(PlayerPrefs::speed), "player rate");
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::rateChanged, this, &PlayerScreenState::onRate));
    // 7
    applyRepeat();
    // 8
    m_subscriptions.push_back(connect(&p, &AbstractMediaPlayer::bufferingChanged, this,
                                      &PlayerScreenState::handleBuffering));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::errorText, this, &PlayerScreenState::handleError));
    // 9
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::playingChanged, this, [this] { syncAutoPip(); }));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::widthChanged, this, [this] { syncPipAspect(); }));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::heightChanged, this, [this] { syncPipAspect(); }));
    // 10: from here on the screen owns the shared player.
    m_stopOwner = PlaybackAudioHandler::newStopOwner();
    m_handler->setOnStop(m_stopOwner, [alive = m_alive.token(), this] {
        if (alive.alive()) {
            handleStopRequested();
        }
    });
    // 11
    async::detach(mpvSet(QString::fromLatin1(mpv_names::property::volumeMax),
                         QString::fromLatin1(player_screen_names::volumeMaxValue)),
                  QStringLiteral("player volume-max"));
    async::detach(mpvSet(QString::fromLatin1(mpv_names::property::subAuto),
                         QString::fromLatin1(mpv_names::value::no)),
                  QStringLiteral("player sub-auto"));
    // 12
    const async::AliveToken stillOpen = m_alive.token();
    async::detach(loadCurrent(), QStringLiteral("player load"));
    if (!stillOpen.alive() || m_disposed) {
        // Closed from inside the first load's start (a listener of its stages).
        return;
    }
    // 13
    resetHideTimer();
    // 14
    async::detach(
        [](PlayerScreenState* self, async::AliveToken alive) -> QCoro::Task<void> {
            std::optional<double> brightness;
            try {
                brightness = co_await self->m_services.screenBrightness();
            } catch (const std::exception&) {
                co_return;
            }
            if (brightness && alive.alive() && !self->m_disposed) {
                self->m_brightness = *brightness;
                self->repaint();
            }
        }(this, m_alive.token()),
        QStringLiteral("player brightness"));
    // 15
    initVolume();
    initPip();

    // Quitting with the screen open: the closing comes too late for the stores.
    m_quitSubscription = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                                 &PlayerScreenState::onApplicationQuit);
    syncControlsShown();
    repaint();
}

void PlayerScreenState::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    // 1
    m_loadGeneration.next();
    if (!m_started) {
        m_previews->dispose();
        return;
    }
    // 2
    m_hideTimer->stop();
    m_progressTimer->stop();
    m_unlockTimer->stop();
    m_sleepAtEnd = false;
    // 3
    disconnect(m_completedSubscription);
    for (const QMetaObject::Connection& subscription : m_subscriptions) {
        disconnect(subscription);
    }
    m_subscriptions.clear();
    disconnect(m_quitSubscription);
    m_failureTimer->stop();
    m_openWatchTimer->stop();
    m_bufferingTimer->stop();
    if (m_trackWait) {
        m_trackWait->succeed(false);
        m_trackWait.reset();
    }
    // 4
    m_previews->dispose();
    // 5
    stopCast();
    // 6: another user has taken the shared player; it stays as that user set it.
    if (!m_handler->holdsStop(m_stopOwner)) {
        return;
    }
    // 7
    writeProgress();
    m_handler->clearOnStop(m_stopOwner);
    AbstractMediaPlayer& p = player();
    if (m_holdSavedRate) {
        fireAndForget(p.setRate(*m_holdSavedRate), "player rate");
    }
    fireAndForget(p.setVolume(100), "player volume");
    fireAndForget(p.setLoop(LoopMode::None), "player loop");
    async::detach(mpvSet(QString::fromLatin1(mpv_names::property::af), QString()),
                  QStringLiteral("player reset"));
    for (const char* name : {mpv_names::property::audioDelay, mpv_names::property::brightness,
                             mpv_names::property::contrast, mpv_names::property::saturation}) {
        async::detach(mpvSet(QString::fromLatin1(name), QStringLiteral("0")),
                      QStringLiteral("player reset"));
    }
    fireAndForget(m_handler->release(), "handler release");
    restoreSystemUi();
}

void PlayerScreenState::restoreSystemUi() {
    if (m_services.desktop) {
        // Not a member task: the screen is going away while this runs.
        fireAndForget(m_services.setFullscreen(false), "leave full screen");
    }
}

void PlayerScreenState::onApplicationQuit() {
    if (m_disposed || !m_handler->holdsStop(m_stopOwner)) {
        return;
    }
    // The stores write at once on an idle queue, so the position lands before the loop ends;
    // the closing that follows later then has nothing more to write.
    writeProgress();
    m_recentKey.reset();
    m_streamKey.reset();
}

// ---------------------------------------------------------------------------------------------
// Queue

QList<PlayItem> PlayerScreenState::queue() const {
    QList<PlayItem> items;
    for (const QueueEntry& entry : m_queue) {
        items.append(entry.item);
    }
    return items;
}

const PlayItem& PlayerScreenState::currentItem() const {
    if (m_queue.empty()) {
        if (m_items.isEmpty()) {
            // Before the opener gave the list (QML reads the bindings first).
            static const PlayItem none = PlayItem::network(QUrl(), QString());
            return none;
        }
        return m_items.at(std::clamp(m_startIndex, 0, static_cast<int>(m_items.size()) - 1));
    }
    return m_queue.at(static_cast<std::size_t>(m_currentIndex)).item;
}

void PlayerScreenState::applyShuffle(bool on) {
    if (on) {
        const auto rest = m_queue.begin() + m_currentIndex + 1;
        std::vector<QueueEntry> tail(rest, m_queue.end());
        m_queue.erase(rest, m_queue.end());
        QRandomGenerator* random = QRandomGenerator::global();
        for (std::size_t i = tail.size(); i > 1; --i) {
            const auto j = static_cast<std::size_t>(random->bounded(static_cast<quint64>(i)));
            std::swap(tail[i - 1], tail[j]);
        }
        m_queue.insert(m_queue.end(), tail.begin(), tail.end());
    } else {
        // By the playing entry's place in the given list, not by its id: a list holding the
        // same video twice keeps playing the copy it plays.
        const int origin = m_queue.at(static_cast<std::size_t>(m_currentIndex)).origin;
        m_queue.clear();
        for (int i = 0; i < m_items.size(); ++i) {
            m_queue.push_back(QueueEntry{m_items.at(i), i});
        }
        m_currentIndex = std::clamp(origin, 0, queueLength() - 1);
    }
    // The flag follows the switch (read literally the switch could never be turned off).
    m_shuffled = on;
    repaint();
}

void PlayerScreenState::jumpTo(int index) {
    if (m_disposed || index == m_currentIndex || index < 0 || index >= queueLength()) {
        return;
    }
    writeProgress();
    m_currentIndex = index;
    repaint();
    async::detach(loadCurrent(), QStringLiteral("player load"));
}

void PlayerScreenState::playNext() {
    if (canNext()) {
        jumpTo(m_currentIndex + 1);
    }
}

void PlayerScreenState::playPrevious() {
    if (m_currentIndex > 0) {
        jumpTo(m_currentIndex - 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

std::optional<milliseconds> PlayerScreenState::resumePosition(qint64 positionMs,
                                                              qint64 durationMs) {
    if (durationMs < 1 || positionMs <= kResumeMinimumMs) {
        return std::nullopt;
    }
    if (static_cast<double>(positionMs) / static_cast<double>(durationMs) >=
        kResumeMaximumFraction) {
        return std::nullopt;
    }
    return milliseconds(positionMs);
}

bool PlayerScreenState::superseded(const async::AliveToken& alive, const PlayerScreenState* self,
                                   quint64 generation) {
    // The token first: `self` may be gone, and then nothing of it is read.
    return !alive.alive() || self->m_disposed || !self->m_loadGeneration.isCurrent(generation);
}

void PlayerScreenState::setStage(LoadStage stage) {
    m_stage = stage;
    Q_EMIT loadStageChanged(stage);
}

QCoro::Task<void> PlayerScreenState::loadCurrent() {
    const async::AliveToken alive = m_alive.token();
    if (m_disposed || !m_started) {
        co_return;
    }
    // 1
    m_rotation = 0;
    m_mirror = false;
    const quint64 generation = m_loadGeneration.next();
    // 2
    m_progressTimer->stop();
    m_failureTimer->stop();
    m_openWatchTimer->stop();
    m_recentKey.reset();
    m_streamKey.reset();
    m_currentFile.reset();
    // 3
    stopCast();
    // 4
    if (!m_loading || m_failed) {
        m_loading = true;
        m_failed = false;
        repaint();
    }
    // 5
    const PlayItem item = currentItem();
    const bool fromStart = std::exchange(m_playFromStart, false);

    // 6
    std::optional<QString> file;
    if (item.asset()) {
        const MediaAssetPtr asset = item.asset();
        try {
            QCoro::Task<std::optional<QString>> asking = asset->file();
            setStage(LoadStage::AssetFile);
            file = co_await std::move(asking);
        } catch (const std::exception& error) {
            if (!superseded(alive, this, generation)) {
                qCWarning(lcPlayerScreen)
                    << "asking the asset for its file failed:" << error.what();
                showFailure();
            }
            co_return;
        }
        if (superseded(alive, this, generation)) {
            co_return;
        }
        if (!file) {
            Q_EMIT messageRequested(AppStrings::current().fileNotFound());
            maybePop();
            co_return;
        }
    }

    bool opened = false;
    try {
        // 7
        const QString title = item.title().value_or(AppStrings::current().video());
        // 8
        std::optional<milliseconds> kept;
        if (item.asset() && !item.isAudio()) {
            if (const std::optional<RecentEntry> entry = RecentStore::progressFor(item.id())) {
                kept = resumePosition(entry->pos, entry->dur);
            }
        } else if (item.uri()) {
            if (const std::optional<StreamProgress> record =
                    StreamProgressStore::progressFor(item.id())) {
                kept = resumePosition(record->positionMs, record->durationMs);
            }
        }
        // 9
        if (fromStart) {
            kept.reset();
        }
        if (kept && item.uri()) {
            m_resumedGeneration = generation;
        }
        // 10
        m_controls->resetForNewMedia();
        // 11
        m_handler->setCurrentMedia(item.id(), title);
        // 12
        if (item.headers().isEmpty()) {
            QCoro::Task<void> clearing =
                mpvSet(QString::fromLatin1(mpv_names::property::httpHeaderFields), QString());
            setStage(LoadStage::Headers);
            co_await std::move(clearing);
            if (superseded(alive, this, generation)) {
                co_return;
            }
        }
        // 13
        OpenOptions options;
        options.start = kept;
        options.headers = item.headers();
        const QString location = file ? *file : item.uri()->toString(QUrl::FullyEncoded);
        if (item.isRemote()) {
            // An address that never answers never completes its open: watch it as the check
            // after the open would.
            m_openWatchGeneration = generation;
            m_openWatchTimer->start(kRemoteCheckDelay);
        }
        try {
            QCoro::Task<void> opening = player().open(location, options);
            setStage(LoadStage::Open);
            co_await std::move(opening);
        } catch (const MediaPlayerError& error) {
            if (superseded(alive, this, generation) || m_failed) {
                co_return;
            }
            if (error.reason() != MediaPlayerError::Reason::LoadFailed) {
                throw;
            }
            // The player found that the item cannot be opened. Its error text came before
            // this answer, while no check could be armed yet: the check runs now, and decides
            // between the one retry and the error view.
            m_openWatchTimer->stop();
            m_openedGeneration = generation;
            checkForFailure(kErrorCheckDelay);
            co_return;
        }
        opened = true;
        // 14
        m_openWatchTimer->stop();
        m_openedGeneration = generation;
        if (item.isRemote()) {
            checkForFailure(kRemoteCheckDelay);
        }
        if (superseded(alive, this, generation) || m_failed) {
            co_return;
        }
        // 15
        m_currentFile = file;
        if (item.uri()) {
            m_streamKey = item.id();
        }
        // 16
        m_previews->setMedia(file && !item.isAudio() ? file : std::nullopt, item.duration());
        // 17
        if (item.asset() && !item.isAudio()) {
            m_recentKey = item.id();
            try {
                QCoro::Task<void> recording = RecentStore::recordOpened(item.id(), title);
                setStage(LoadStage::RecordOpened);
                co_await std::move(recording);
            } catch (const std::exception& error) {
                // A store that refuses the write must not stop the video.
                qCWarning(lcPlayerScreen) << "recording the opened video failed:" << error.what();
            }
            if (superseded(alive, this, generation)) {
                co_return;
            }
        }
        // 18
        QStringList sidecars;
        if (file && !item.isAudio()) {
            QCoro::Task<QStringList> listing = m_services.sidecarSubtitles(*file);
            setStage(LoadStage::Sidecars);
            sidecars = co_await std::move(listing);
            if (superseded(alive, this, generation)) {
                co_return;
            }
        }
        // 19
        m_title = title;
        m_sidecars = sidecars;
        m_chosenSubtitleFile.reset();
        m_loading = false;
        m_controls->setSubtitleSources(!m_sidecars.isEmpty(), canAddSubtitles());
        repaint();
        // 20
        if (PlayerPrefs::eq == QLatin1String(player_screen_names::customEq)) {
            setCustomEq(false);
        } else if (PlayerPrefs::eq != QLatin1String(player_screen_names::normalEq)) {
            setEq(PlayerPrefs::eq, false);
        }
        // 21
        fireAndForget(player().selectSubtitleTrack(QString::fromLatin1(mpv_names::value::no)),
                      "subtitles off");
        // 22
        if (item.subtitle() && player().mpv() != nullptr) {
            fireAndForget(player().addSubtitle(item.subtitle()->toString(QUrl::FullyEncoded),
                                               SubtitleSelect::Auto),
                          "item subtitle");
        }
        // 23
        async::detach(restoreChoices(item, generation), QStringLiteral("restore track choices"));
        if (superseded(alive, this, generation)) {
            co_return;
        }
        // 24
        m_progressTimer->start(kProgressInterval);
        setStage(LoadStage::Done);
    } catch (const std::exception& error) {
        if (!superseded(alive, this, generation) && !m_failed) {
            qCWarning(lcPlayerScreen)
                << (opened ? "setting up the opened item failed:" : "opening the item failed:")
                << error.what();
            showFailure();
        }
    }
}

QCoro::Task<void> PlayerScreenState::restoreChoices(PlayItem item, quint64 generation) {
    const async::AliveToken alive = m_alive.token();
    if (!item.asset() || item.isAudio()) {
        co_return;
    }
    // 1
    const VideoChoices choices = VideoMemoryStore::choicesFor(item.id());
    if (superseded(alive, this, generation)) {
        co_return;
    }
    // 2
    const QString filePrefix = QString::fromLatin1(player_screen_names::subtitleFilePrefix);
    const QString idPrefix = QString::fromLatin1(player_screen_names::subtitleIdPrefix);
    if (choices.subtitle && choices.subtitle->startsWith(filePrefix)) {
        const QString path = choices.subtitle->mid(filePrefix.size());
        bool exists = false;
        try {
            exists = co_await m_services.fileExists(path);
        } catch (const std::exception&) {
            exists = false;
        }
        if (superseded(alive, this, generation)) {
            co_return;
        }
        if (exists) {
            addSubtitleFile(path, false);
        }
        if (!choices.audioTrack) {
            co_return;
        }
    } else if (!choices.audioTrack && !choices.subtitle) {
        co_return;
    }
    // 3
    if (!listsAudio(player().state().tracks)) {
        QCoro::Task<bool> waiting = waitForListedAudio();
        setStage(LoadStage::TrackWait);
        const bool listed = co_await std::move(waiting);
        if (!listed || superseded(alive, this, generation)) {
            co_return;
        }
    }
    // 4
    if (superseded(alive, this, generation)) {
        co_return;
    }
    // 5
    const MediaPlayerState& state = player().state();
    if (choices.audioTrack) {
        for (const MediaTrack& track : state.tracks.audio) {
            if (track.id == *choices.audioTrack) {
                fireAndForget(player().selectAudioTrack(track.id), "remembered audio track");
            }
        }
    }
    // 6
    if (choices.subtitle == VideoChoices::subtitlesOff()) {
        fireAndForget(player().selectSubtitleTrack(QString::fromLatin1(mpv_names::value::no)),
                      "remembered subtitles off");
    } else if (choices.subtitle && choices.subtitle->startsWith(idPrefix)) {
        const QString id = choices.subtitle->mid(idPrefix.size());
        for (const MediaTrack& track : state.tracks.subtitle) {
            if (track.id == id) {
                fireAndForget(player().selectSubtitleTrack(track.id), "remembered subtitle track");
            }
        }
    }
}

QCoro::Task<bool> PlayerScreenState::waitForListedAudio() {
    PlayerReply<bool> reply;
    m_trackWait = reply;
    const QMetaObject::Connection connection =
        connect(&player(), &AbstractMediaPlayer::tracksChanged, this,
                [reply](const MediaTracks& tracks) mutable {
                    if (listsAudio(tracks)) {
                        reply.succeed(true);
                    }
                });
    const std::unique_ptr<ScreenTimer> limit =
        timers().create(false, [reply]() mutable { reply.succeed(false); });
    limit->start(kTrackWait);
    const async::AliveToken alive = m_alive.token();
    const bool listed = co_await reply;
    if (alive.alive()) {
        disconnect(connection);
        m_trackWait.reset();
    }
    co_return listed;
}

QCoro::Task<void> PlayerScreenState::mpvSet(QString name, QString value) {
    MpvBackend* mpv = player().mpv();
    if (mpv == nullptr) {
        co_return;
    }
    try {
        co_await mpv->setPropertyText(name, value);
    } catch (const std::exception& error) {
        qCDebug(lcPlayerScreen) << "setting" << name << "failed:" << error.what();
    }
}

void PlayerScreenState::writeProgress() {
    if (!m_recentKey && !m_streamKey) {
        return;
    }
    const MediaPlayerState& state = player().state();
    const qint64 positionMs = state.position.count();
    const qint64 durationMs = state.duration.count();
    if (durationMs <= 0) {
        return;
    }
    QCoro::Task<void> write =
        m_recentKey ? RecentStore::updateProgress(*m_recentKey, positionMs, durationMs)
                    : StreamProgressStore::save(*m_streamKey, positionMs, durationMs);
    fireAndForget(std::move(write), "progress write");
}

bool PlayerScreenState::progressTimerActive() const {
    return m_progressTimer->isActive();
}

void PlayerScreenState::handleStopRequested() {
    if (m_disposed) {
        return;
    }
    // 1
    disconnect(m_completedSubscription);
    m_progressTimer->stop();
    // 2
    writeProgress();
    m_recentKey.reset();
    m_streamKey.reset();
    // 3
    m_loadGeneration.next();
    // 4
    Q_EMIT popAllRequested();
}

void PlayerScreenState::onCompleted(bool completed) {
    // A completion reported while a newer load has not opened yet belongs to the item before.
    if (!completed || m_disposed || m_openedGeneration != m_loadGeneration.current()) {
        return;
    }
    writeProgress();
    if (m_sleepAtEnd) {
        setSleepTimer();
        return;
    }
    if (canNext()) {
        playNext();
        return;
    }
    if (m_repeat == PlayRepeat::all) {
        if (queueLength() == 1) {
            async::detach(
                [](AbstractMediaPlayer& p) -> QCoro::Task<void> {
                    try {
                        co_await p.seek(milliseconds{0});
                        co_await p.play();
                    } catch (const std::exception&) {
                        // The item stays at its end; the user can start it again.
                    }
                }(player()),
                QStringLiteral("repeat all"));
        } else {
            jumpTo(0);
        }
    }
}

void PlayerScreenState::onRate(double rate) {
    if (m_holdSavedRate || rate == PlayerPrefs::speed) {
        return;
    }
    PlayerPrefs::speed = rate;
    fireAndForget(PlayerPrefs::save(), "player prefs save");
}

void PlayerScreenState::applyRepeat() {
    fireAndForget(player().setLoop(m_repeat == PlayRepeat::one ? LoopMode::File : LoopMode::None),
                  "player loop");
}

void PlayerScreenState::addSubtitleFile(const QString& path, bool remember) {
    // Subtitle files come with the subtitle-file feature; until then a remembered file is only
    // noted as the chosen one.
    Q_UNUSED(remember);
    m_chosenSubtitleFile = path;
}

void PlayerScreenState::setEq(const QString& preset, bool remember) {
    // The equaliser presets come with the menu's equaliser.
    Q_UNUSED(preset);
    Q_UNUSED(remember);
}

void PlayerScreenState::setCustomEq(bool remember) {
    Q_UNUSED(remember);
}

// ---------------------------------------------------------------------------------------------
// Failure detection and buffering

void PlayerScreenState::handleError(const QString& text) {
    for (const char* marker : player_screen_names::failureTexts) {
        if (text.contains(QLatin1String(marker))) {
            checkForFailure(kErrorCheckDelay);
            return;
        }
    }
}

void PlayerScreenState::checkForFailure(milliseconds delay) {
    const quint64 generation = m_loadGeneration.current();
    if (m_openedGeneration != generation) {
        return;
    }
    m_failureTimer->stop();
    m_failureCheckGeneration = generation;
    m_failureTimer->start(delay);
}

void PlayerScreenState::runFailureCheck() {
    if (m_disposed || !m_failureCheckGeneration ||
        !m_loadGeneration.isCurrent(*m_failureCheckGeneration) || m_failed) {
        return;
    }
    const MediaPlayerState& state = player().state();
    const bool nothingStarted = state.duration == milliseconds{0} &&
                                state.position == milliseconds{0} && state.width == 0 &&
                                onlyPseudo(state.tracks.video) && onlyPseudo(state.tracks.audio);
    if (!nothingStarted) {
        return;
    }
    if (m_failureCheckGeneration == m_resumedGeneration) {
        // Once only: the retried load ignores the kept position, so it never resumes.
        m_playFromStart = true;
        async::detach(loadCurrent(), QStringLiteral("player retry"));
        return;
    }
    showFailure();
}

void PlayerScreenState::onOpenWatch() {
    if (m_disposed || !m_openWatchGeneration ||
        !m_loadGeneration.isCurrent(*m_openWatchGeneration) || m_failed) {
        return;
    }
    // The open is still waiting: count it as opened and look at the player as the check does.
    m_openedGeneration = *m_openWatchGeneration;
    m_failureCheckGeneration = *m_openWatchGeneration;
    runFailureCheck();
    if (m_failed) {
        // End the waiting open, so a late answer does not start a video under the error view.
        fireAndForget(player().stop(), "stop a stalled open");
    }
}

void PlayerScreenState::showFailure() {
    m_progressTimer->stop();
    m_hideTimer->stop();
    m_failed = true;
    m_loading = false;
    m_bufferingShown = false;
    m_controlsVisible = true;
    syncControlsShown();
    repaint();
}

void PlayerScreenState::retry() {
    async::detach(loadCurrent(), QStringLiteral("player load"));
}

void PlayerScreenState::handleBuffering(bool buffering) {
    m_bufferingTimer->stop();
    if (buffering) {
        m_bufferingTimer->start(kBufferingDelay);
    } else if (m_bufferingShown && !m_disposed) {
        m_bufferingShown = false;
        repaint();
    }
}

void PlayerScreenState::onBufferingTimer() {
    if (!m_disposed && player().state().buffering && !m_bufferingShown) {
        m_bufferingShown = true;
        repaint();
    }
}

QString PlayerScreenState::errorTitle() const {
    const AppStrings& strings = AppStrings::current();
    return currentItem().isRemote() ? strings.couldntPlayLink() : strings.couldntOpenVideo();
}

QString PlayerScreenState::errorHint() const {
    return currentItem().isRemote() ? AppStrings::current().checkLinkConnection() : QString();
}

bool PlayerScreenState::isAudio() const {
    return currentItem().isAudio();
}

bool PlayerScreenState::heroPresent() const {
    return m_heroPicture.has_value() && m_started && currentItem().id() == m_initialAssetId;
}

// ---------------------------------------------------------------------------------------------
// Controls visibility, lock, full screen, keys, back

void PlayerScreenState::repaint() {
    if (!m_disposed) {
        Q_EMIT changed();
    }
}

void PlayerScreenState::syncControlsShown() {
    m_controls->setShown(controlsShown());
}

bool PlayerScreenState::hideTimerActive() const {
    return m_hideTimer->isActive();
}

void PlayerScreenState::resetHideTimer() {
    if (m_disposed) {
        return;
    }
    m_hideTimer->stop();
    m_hideTimer->start(kHideDelay);
}

void PlayerScreenState::onHideTimer() {
    if (m_disposed || !m_controlsVisible) {
        return;
    }
    m_controlsVisible = false;
    syncControlsShown();
    repaint();
}

void PlayerScreenState::showControlsBriefly() {
    if (m_disposed) {
        return;
    }
    if (m_services.desktop) {
        Q_EMIT reclaimKeysRequested();
    }
    if (m_locked) {
        return;
    }
    if (!m_controlsVisible) {
        m_controlsVisible = true;
        syncControlsShown();
        repaint();
    }
    resetHideTimer();
}

void PlayerScreenState::mouseMoved(double x, double y) {
    const QPointF point(x, y);
    if (m_mouse && *m_mouse == point) {
        return;
    }
    m_mouse = point;
    showControlsBriefly();
}

void PlayerScreenState::toggleControls() {
    if (m_disposed) {
        return;
    }
    m_controlsVisible = !m_controlsVisible;
    syncControlsShown();
    repaint();
    if (m_controlsVisible) {
        resetHideTimer();
    } else {
        m_hideTimer->stop();
    }
}

void PlayerScreenState::controlsPointerDown() {
    m_hideTimer->stop();
}

void PlayerScreenState::controlsPointerUp() {
    resetHideTimer();
}

void PlayerScreenState::lock() {
    if (m_disposed) {
        return;
    }
    m_hideTimer->stop();
    m_locked = true;
    m_controlsVisible = false;
    syncControlsShown();
    repaint();
    showUnlockBriefly();
}

void PlayerScreenState::showUnlockBriefly() {
    if (m_disposed) {
        return;
    }
    m_unlockTimer->stop();
    m_unlockVisible = true;
    repaint();
    m_unlockTimer->start(kUnlockDelay);
}

void PlayerScreenState::onUnlockTimer() {
    if (m_disposed) {
        return;
    }
    m_unlockVisible = false;
    repaint();
}

void PlayerScreenState::unlock() {
    if (m_disposed) {
        return;
    }
    m_unlockTimer->stop();
    m_locked = false;
    m_unlockVisible = false;
    syncControlsShown();
    repaint();
    showControlsBriefly();
}

QCoro::Task<void> PlayerScreenState::setFullscreen(bool on) {
    const async::AliveToken alive = m_alive.token();
    if (m_disposed) {
        co_return;
    }
    m_fullscreen = on;
    repaint();
    if (!m_services.desktop) {
        co_return;
    }
    try {
        co_await m_services.setFullscreen(on);
    } catch (const std::exception& error) {
        qCDebug(lcPlayerScreen) << "full screen request failed:" << error.what();
    }
    if (alive.alive() && !m_disposed) {
        // The window changed under the keys: the view hands the focus back after its frame.
        Q_EMIT reclaimKeysRequested();
    }
}

void PlayerScreenState::toggleFullscreen() {
    async::detach(setFullscreen(!m_fullscreen), QStringLiteral("player full screen"));
}

bool PlayerScreenState::handleKey(int key, int modifiers) {
    if (m_disposed || !m_started) {
        return false;
    }
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return false;
    }
    const milliseconds step = std::chrono::seconds(PlayerPrefs::tapSec);
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_MediaTogglePlayPause:
        m_controls->playPause();
        showControlsBriefly();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        showControlsBriefly();
        return true;
    case Qt::Key_Left:
        m_controls->seekBy(-step);
        showControlsBriefly();
        return true;
    case Qt::Key_Right:
        m_controls->seekBy(step);
        showControlsBriefly();
        return true;
    case Qt::Key_MediaNext:
    case Qt::Key_N:
        playNext();
        return true;
    case Qt::Key_MediaPrevious:
    case Qt::Key_P:
        playPrevious();
        return true;
    case Qt::Key_F:
        toggleFullscreen();
        return true;
    case Qt::Key_Escape:
        // Bound only while full screen; otherwise the key is not the player's.
        if (!m_fullscreen) {
            return false;
        }
        toggleFullscreen();
        return true;
    case Qt::Key_M:
        m_controls->toggleMute();
        return true;
    default:
        return false;
    }
}

bool PlayerScreenState::maybePop() {
    if (m_disposed) {
        return false;
    }
    if (canPop()) {
        writeProgress();
        Q_EMIT popRequested();
        return true;
    }
    if (m_locked) {
        showUnlockBriefly();
    } else if (m_fullscreen) {
        async::detach(setFullscreen(false), QStringLiteral("player full screen"));
    }
    return false;
}

void PlayerScreenState::openMenu() {
    Q_EMIT menuRequested();
}

void PlayerScreenState::pickSubtitleFile() {}

void PlayerScreenState::findSubtitles() {}

void PlayerScreenState::onEmbeddedSubtitle(const QString& trackId) {
    m_chosenSubtitleFile.reset();
    repaint();
    if (m_recentKey) {
        fireAndForget(
            VideoMemoryStore::setSubtitle(*m_recentKey, VideoChoices::embeddedSubtitle(trackId)),
            "remember subtitle");
    }
}

void PlayerScreenState::onAudioTrack(const QString& trackId) {
    if (m_recentKey) {
        fireAndForget(VideoMemoryStore::setAudioTrack(*m_recentKey, trackId),
                      "remember audio track");
    }
}
