/*
 * Runs one player page over the shared player. The constructor builds the parts and joins them by
 * hooks and signals; start() locks the inputs, fills the queue, takes the player and begins the
 * first load; dispose() undoes this in a fixed order. A change of item goes through jumpTo() and
 * loadCurrent() to the loader, which reports back by signals, and the end of an item arrives in
 * onCompleted(). The loader and the failure watch share one load generation, which tells a current
 * load from an older one. The started and disposed flags and the lease decide what a late call may
 * still do.
 */
#include "app/player/player_screen_state.h"
#include "app/platform/startup_trace.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/player/item_end_rule.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_log.h"
#include "app/player/player_requests.h"
#include "app/player/player_screen_defaults.h"
#include "app/player/player_sheets.h"
#include "app/shell/screen_timer.h"

#include <QCoreApplication>

using player_requests::fireAndForget;
using std::chrono::milliseconds;

// ---------------------------------------------------------------------------------------------
// Construction, inputs, opening and closing

PlayerScreenState::PlayerScreenState(QObject* parent)
    : PlayerScreenState(PlayerScreenDefaults::handler(), PlayerScreenDefaults::services(), parent) {
}

// Builds the parts without taking the player; that waits for start(). The hooks capture this and
// name parts that do not exist yet while the initialiser list runs, such as m_controls, so they
// must not be called during construction. The services pass through withStandIns() first, which
// lets the parts call them without checking.
PlayerScreenState::PlayerScreenState(PlaybackAudioHandler& handler, PlayerScreenServices services,
                                     QObject* parent)
    : QObject(parent), m_handler(&handler),
      m_services(PlayerScreenServices::withStandIns(std::move(services))), m_lease(handler),
      m_dialogs([this] { reclaimKeys(); }),
      m_keys(ScreenKeys::Hooks{
          .fullscreen = [this] { return fullscreen(); },
          .playPause = [this] { m_controls->playPause(); },
          .seekBy = [this](milliseconds by) { m_controls->seekBy(by); },
          .showControlsBriefly = [this] { showControlsBriefly(); },
          .next = [this] { playNext(); },
          .previous = [this] { playPrevious(); },
          .toggleFullscreen = [this] { toggleFullscreen(); },
          .toggleMute = [this] { m_controls->toggleMute(); },
      }),
      m_previews(std::make_unique<SeekPreviewController>()) {
    // Made before the loader, the gestures, the tracks and the capture, which hold references to
    // it or read from it.
    m_controls = std::make_unique<PlayerControlsState>(player(), m_previews.get());
    m_controls->setSeekSeconds(PlayerPrefs::tapSec);
    m_visibility = std::make_unique<ControlsVisibility>(timers(), m_services.desktop);
    // The watch and the loader below get the same m_loadGeneration object, so a step made here
    // with next() is seen by both.
    m_watch = std::make_unique<FailureWatch>(player(), m_loadGeneration, timers(),
                                             m_services.localOpenCheck);
    m_loader = std::make_unique<PlayerLoader>(*m_handler, m_services, timers(), m_loadGeneration,
                                              *m_watch, *m_controls, *m_previews);
    m_fullscreen = std::make_unique<ScreenFullscreen>(m_services);
    connect(m_fullscreen.get(), &ScreenFullscreen::changed, this, &PlayerScreenState::repaint);
    connect(m_fullscreen.get(), &ScreenFullscreen::reclaimKeysRequested, this,
            &PlayerScreenState::reclaimKeysRequested);
    m_levels = std::make_unique<ScreenLevels>(
        m_services, ScreenLevels::Hooks{
                        .brightnessRead =
                            [this](double value) {
                                // The gestures are made after the levels, so this hook relies on
                                // the levels reporting nothing until start() starts them.
                                m_gestures->setBrightness(value);
                                repaint();
                            },
                        .volumeChanged = [this](double value) { m_gestures->setVolume(value); },
                    });
    connect(m_levels.get(), &ScreenLevels::dimChanged, this, &PlayerScreenState::dimChanged);
    m_gestures = std::make_unique<PlayerGestures>(
        player(), *m_controls, m_previews.get(), timers(),
        PlayerGestures::Hooks{
            .setBrightness = [this](double value) { m_levels->setBrightness(value); },
            .setVolume = [this](double value) { m_levels->setVolume(value); },
            .showControlsBriefly = [this] { showControlsBriefly(); },
            .toggleControls = [this] { toggleControls(); },
            .gestureStarted = [this] { m_visibility->gestureStarted(); },
            .gestureEnded = [this](QPointF pointer) { m_visibility->gestureEnded(pointer); },
        },
        m_services.doubleTapInterval);
    // The condition is false before start(), after closing, once another user has the player, and
    // while a gesture holds the rate, so a rate seen at such a time can be told from the user's
    // own setting.
    m_settings = std::make_unique<ScreenPlaybackSettings>(
        player(), [this] { return ownsPlayer() && !m_gestures->holdsRate(); });
    m_picture = std::make_unique<PlayerPicture>(player());
    m_equaliser = std::make_unique<PlayerEqualiser>(player());
    m_sleep = std::make_unique<SleepTimer>(
        timers(), [this] { fireAndForget(player().pause(), "sleep pause"); });
    m_sheets = std::make_unique<PlayerSheets>(*this);
    connect(&player(), &AbstractMediaPlayer::widthChanged, this,
            &PlayerScreenState::videoSizeChanged);
    connect(&player(), &AbstractMediaPlayer::heightChanged, this,
            &PlayerScreenState::videoSizeChanged);

    connect(m_visibility.get(), &ControlsVisibility::changed, this,
            &PlayerScreenState::onVisibilityChanged);
    // The pointer moving over the page leaves the keys with a sheet or dialog open over it; the
    // last one to close gives them back.
    connect(m_visibility.get(), &ControlsVisibility::reclaimKeysRequested, this, [this] {
        if (!sheetOpen()) {
            reclaimKeys();
        }
    });
    connect(m_watch.get(), &FailureWatch::changed, this, &PlayerScreenState::repaint);
    connect(m_watch.get(), &FailureWatch::failureFound, this, &PlayerScreenState::showFailure);
    connect(m_watch.get(), &FailureWatch::retryRequested, this, [this] {
        // The watch's retry asks for a load from the start, unlike the user's retry(), which
        // leaves that argument at its default.
        async::detach(loadCurrent(/*fromStart=*/true), QStringLiteral("player retry"));
    });
    connect(m_loader.get(), &PlayerLoader::changed, this, &PlayerScreenState::repaint);
    connect(m_loader.get(), &PlayerLoader::stageChanged, this,
            &PlayerScreenState::loadStageChanged);
    connect(m_loader.get(), &PlayerLoader::fileMissing, this, &PlayerScreenState::onFileMissing);
    connect(m_loader.get(), &PlayerLoader::loadFailed, this, &PlayerScreenState::showFailure);
    connect(m_loader.get(), &PlayerLoader::itemReady, this, &PlayerScreenState::onItemReady);
    connect(m_loader.get(), &PlayerLoader::subtitleFileRestored, this,
            [this](const QString& path) { m_tracks->restore(path); });

    m_tracks =
        std::make_unique<ScreenTracks>(player(), *m_controls, m_services, m_dialogs,
                                       ScreenTracks::Hooks{
                                           .recentKey = [this] { return m_loader->recentKey(); },
                                           .localFile = [this] { return m_loader->localFile(); },
                                           .title = [this] { return title(); },
                                           .canAddSubtitles = [this] { return canAddSubtitles(); },
                                           .reclaimKeys = [this] { reclaimKeys(); },
                                       });
    connect(m_tracks.get(), &ScreenTracks::changed, this, &PlayerScreenState::repaint);
    connect(m_tracks.get(), &ScreenTracks::messageRequested, this,
            &PlayerScreenState::messageRequested);

    // The picker and the cast maker are copied from the filled services, so both can be called.
    // The source is a hook because the current item and its file change while this object lives
    // on.
    m_cast = std::make_unique<ScreenCast>(
        player(), ScreenCast::Hooks{
                      .pickDevice = m_services.pickCastDevice,
                      .makeCast = m_services.makeCast,
                      .source = [this] { return castSource(); },
                      .holdWakeLock = m_services.holdWakeLock,
                      .showMessage = [this](const QString& text) { showMessage(text); },
                  });
    // The overlay stands in for the picture and the controls while a cast runs.
    connect(m_cast.get(), &ScreenCast::changed, this, &PlayerScreenState::onVisibilityChanged);

    // Entering by itself is wanted for a playing video when background audio is off; with
    // background audio on, or for an audio item, the answer is no. Playing, width and height
    // changes of the player are passed on from start().
    m_pip = std::make_unique<ScreenPip>(ScreenPip::Hooks{
        .autoEnterWanted =
            [this] { return player().state().playing && !isAudio() && !PlayerPrefs::bgAudio; },
        .videoSize = [this] { return QSize(videoWidth(), videoHeight()); },
    });
    // The floating picture shows the picture alone.
    connect(m_pip.get(), &ScreenPip::changed, this, &PlayerScreenState::onVisibilityChanged);

    m_capture = std::make_unique<ScreenCapture>(
        player(), m_services,
        ScreenCapture::Hooks{
            .title = [this] { return title(); },
            .isAudio = [this] { return isAudio(); },
            .pointA = [this] { return m_controls->loopA(); },
            .pointB = [this] { return m_controls->loopB(); },
            // Clips are of library videos only.
            .libraryFile = [this]() -> std::optional<QString> {
                // An item without a recent key gives no file here even if it is a local one, so
                // clips are refused for it.
                return recentKey() ? m_loader->localFile() : std::nullopt;
            },
            .showMessage = [this](const QString& text) { showMessage(text); },
            .clipProgress =
                [this](double fraction) {
                    // Repeated reports of the same share are dropped, so bindings run again only
                    // on a real step.
                    if (fraction != m_clipProgress) {
                        m_clipProgress = fraction;
                        Q_EMIT clipProgressChanged();
                    }
                },
        });
}

PlayerScreenState::~PlayerScreenState() {
    // Does nothing when maybePop() has already closed the screen. Otherwise it closes here, in the
    // body, while the members are still alive.
    dispose();
}

void PlayerScreenState::setItemsValue(const QVariant& value) {
    // The signal follows only a value that was taken, so a refused one, or one that comes after
    // the lock, causes no binding to run. The other input setters work the same way.
    if (m_inputs.setItemsValue(value)) {
        Q_EMIT inputsChanged();
    }
}

void PlayerScreenState::setItems(QList<PlayItem> items) {
    if (m_inputs.setItems(std::move(items))) {
        Q_EMIT inputsChanged();
    }
}

void PlayerScreenState::setStartIndex(int index) {
    if (m_inputs.setStartIndex(index)) {
        Q_EMIT inputsChanged();
    }
}

void PlayerScreenState::setShuffle(bool shuffle) {
    if (m_inputs.setShuffle(shuffle)) {
        Q_EMIT inputsChanged();
    }
}

void PlayerScreenState::setHeroTag(const QString& tag) {
    if (m_inputs.setHeroTag(tag)) {
        Q_EMIT inputsChanged();
    }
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

void PlayerScreenState::componentComplete() {
    // QML calls this once the object's initial properties are set, so start() sees the list, the
    // index and shuffle together and not one by one.
    start();
}

// Takes effect once. With an empty list it returns before setting m_started and before the lock,
// so the items can still be given and start() called again.
void PlayerScreenState::start() {
    if (m_started || m_disposed) {
        return;
    }
    if (m_inputs.items().isEmpty()) {
        qCWarning(lcPlayerScreen) << "the player screen was opened without items";
        return;
    }
    m_started = true;
    startup_trace::mark("player screen start");
    // Locked before the queue copies the list; a binding that changes afterwards cannot make the
    // inputs differ from what is playing.
    m_inputs.lock();
    m_queue.reset(m_inputs.items(), m_inputs.startIndex());
    m_settings->loadRepeat();
    m_picture->loadAspect();
    m_equaliser->loadGains();

    // The opening picture of the first item, while it loads.
    const PlayItem& first = currentItem();
    // Remembered so that heroPresent() can tell whether the opening item is still the current one.
    // The reference to the item is used up before applyShuffle() changes the queue.
    m_initialAssetId = first.id();
    if (m_inputs.heroTag() && first.asset()) {
        m_heroPicture = m_services.heroPicture(*first.asset());
    }
    if (m_inputs.shuffle()) {
        applyShuffle(true);
    }
    AbstractMediaPlayer& p = player();
    // Kept apart from the other connections because handleStopRequested() cuts this one alone,
    // ahead of the closing.
    m_completedSubscription =
        connect(&p, &AbstractMediaPlayer::completedChanged, this, &PlayerScreenState::onCompleted);
    // Comes before rateChanged is connected, so a rate reported during this call does not reach
    // rateReported().
    m_settings->applyToPlayer();
    m_subscriptions.push_back(connect(&p, &AbstractMediaPlayer::rateChanged, this,
                                      [this](double rate) { m_settings->rateReported(rate); }));
    m_subscriptions.push_back(connect(&p, &AbstractMediaPlayer::bufferingChanged, m_watch.get(),
                                      &FailureWatch::handleBuffering));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::errorText, m_watch.get(), &FailureWatch::handleError));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::playingChanged, this, [this] { syncAutoPip(); }));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::widthChanged, this, [this] { syncPipAspect(); }));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::heightChanged, this, [this] { syncPipAspect(); }));
    // From here on the screen owns the shared player.
    const auto whileOpen = [alive = m_alive.token()](std::function<void()> routine) {
        // The handler may keep these routines longer than the screen lives. The token is held by
        // value and tested before the routine touches this, so a late call from the handler does
        // nothing.
        return [alive, routine = std::move(routine)] {
            if (alive.alive()) {
                routine();
            }
        };
    };
    m_lease.take(whileOpen([this] { handleStopRequested(); }), whileOpen([this] { playNext(); }),
                 whileOpen([this] { playPrevious(); }));
    // Must follow take(), which is what makes this screen the owner.
    m_loader->setOwner(m_lease.owner());
    // The screen draws text subtitles itself.
    m_tracks->start();
    // The first part of a load runs inside the call, before anything is awaited, and its signals
    // may close or even destroy the screen. The token is on the stack and is tested before
    // m_disposed, so no member is read from a destroyed object.
    const async::AliveToken stillOpen = m_alive.token();
    async::detach(loadCurrent(), QStringLiteral("player load"));
    if (!stillOpen.alive() || m_disposed) {
        // Closed from inside the first load's start (a listener of its stages).
        return;
    }
    m_visibility->resetHideTimer();
    m_levels->start();
    async::detach(m_pip->start(), QStringLiteral("picture-in-picture"));

    // Quitting with the screen open: the closing comes too late for the stores.
    m_quitSubscription = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                                 &PlayerScreenState::onApplicationQuit);
    // Gives the controls their first shown state, since no visibility signal need have come yet.
    syncControlsShown();
    repaint();
}

// Closes in three stages: what exists even without a start, what start() set going, and last what
// may be done only as the owner of the player. A second call returns at once, so maybePop() and
// the destructor can both call it.
void PlayerScreenState::dispose() {
    if (m_disposed) {
        return;
    }
    // Set first, so that signals and hooks set off by the closing below meet the checks in
    // repaint(), reclaimKeys() and showMessage() and do not reach the page.
    m_disposed = true;
    m_fullscreen->close();
    // Moved on before the loader closes, so a load that wakes up later finds its generation out of
    // date.
    m_loadGeneration.next();
    m_loader->close();
    m_tracks->close();
    // Without a start there is no lease, no player subscription and no running timer to end, so
    // the previews are the last thing left.
    if (!m_started) {
        m_previews->dispose();
        return;
    }
    m_visibility->close();
    m_gestures->close();
    m_sleep->close();
    Q_EMIT sheetsClosing();
    disconnect(m_completedSubscription);
    // The player is shared and goes on after this screen, so its signals must be cut now and not
    // when the object is destroyed, which may be later.
    for (const QMetaObject::Connection& subscription : m_subscriptions) {
        disconnect(subscription);
    }
    m_subscriptions.clear();
    disconnect(m_quitSubscription);
    m_watch->close();
    m_previews->dispose();
    // A running cast stops with the screen, whoever holds the player now.
    m_cast->close();
    m_pip->close(m_lease.held());
    // The volume listener and the brightness are the screen's, whoever holds the player now.
    m_levels->close();
    // Another user has taken the shared player: it stays as that user set it.
    if (!m_lease.held()) {
        // Returning here also skips the last progress write, as the position in the player is by
        // now that of the other user's item.
        return;
    }
    // As the owner: the last progress, then the player back as the next user expects it.
    m_loader->writeProgress();
    // A rate held by a gesture is temporary, so the rate saved before it goes along with the
    // handover. The gestures are closed by now but must still answer it.
    m_lease.giveBack(m_gestures->holdSavedRate());
    m_fullscreen->leaveWindowFullscreen();
}

void PlayerScreenState::onApplicationQuit() {
    // Without the lease the player's position belongs to someone else's item and must not be
    // stored for this one.
    if (m_disposed || !m_lease.held()) {
        return;
    }
    // The stores write at once on an idle queue, so the position lands before the loop ends;
    // the closing that follows later then has nothing more to write.
    m_loader->writeProgress();
    m_loader->forgetProgressKeys();
}

// ---------------------------------------------------------------------------------------------
// Queue

QList<PlayItem> PlayerScreenState::queue() const {
    return m_queue.items();
}

const PlayItem& PlayerScreenState::currentItem() const {
    // The queue is filled in start(). Until then the page's bindings, such as isAudio(), get the
    // start item or its placeholder, so there is an item to refer to even with no list.
    if (m_queue.isEmpty()) {
        return m_inputs.startItem();
    }
    return m_queue.current();
}

void PlayerScreenState::applyShuffle(bool on) {
    m_queue.setShuffled(on);
    repaint();
}

// The one way to change the item after opening: next, previous and the end rule come through here.
// An index the queue refuses changes nothing, not even the stored progress.
void PlayerScreenState::jumpTo(int index) {
    if (m_disposed || !m_queue.canJumpTo(index)) {
        return;
    }
    // Written while the outgoing item is still current; the steps after this belong to the new
    // one.
    writeProgress();
    m_queue.setCurrentIndex(index);
    repaint();
    async::detach(loadCurrent(), QStringLiteral("player load"));
}

void PlayerScreenState::playNext() {
    if (canNext()) {
        jumpTo(currentIndex() + 1);
    }
}

void PlayerScreenState::playPrevious() {
    if (canPrevious()) {
        jumpTo(currentIndex() - 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading, progress, the end of an item

QCoro::Task<void> PlayerScreenState::loadCurrent(bool fromStart) {
    // This is a plain function and not a coroutine, so the reset and the end of the cast happen
    // before it returns, even if the caller detaches the task. When closed or not started it still
    // has to return a task, hence the empty one.
    if (m_disposed || !m_started) {
        return []() -> QCoro::Task<void> { co_return; }();
    }
    // Each item starts with an upright picture and plays here, not on a receiver.
    m_picture->resetOrientation();
    stopCast();
    return m_loader->load(currentItem(), fromStart);
}

void PlayerScreenState::onFileMissing() {
    Q_EMIT messageRequested(AppStrings::current().fileNotFound());
    // Closes the page when canPop() allows it. Otherwise maybePop() uses this call to show the
    // unlock button or to leave full screen, and the page stays.
    maybePop();
}

void PlayerScreenState::onItemReady() {
    // The sidecar files go along with the call, since the loader has finished looking for them by
    // the time it reports the item ready.
    m_tracks->itemReady(m_loader->sidecarSubtitles());
    // The equaliser setting carries from item to item.
    async::detach(m_equaliser->applyStored(), QStringLiteral("player equaliser"));
}

void PlayerScreenState::writeProgress() {
    m_loader->writeProgress();
}

void PlayerScreenState::handleStopRequested() {
    if (m_disposed) {
        return;
    }
    // Cut first, so that a completion reported while stopping cannot start the next item.
    disconnect(m_completedSubscription);
    m_loader->stopProgress();
    // The last write; the closing that follows has nothing more to write.
    m_loader->writeProgress();
    m_loader->forgetProgressKeys();
    // A running load is superseded.
    m_loadGeneration.next();
    // The screen does not close itself here; the lease and the rest are released in dispose() when
    // the page goes.
    Q_EMIT popAllRequested();
}

bool PlayerScreenState::ownsPlayer() const {
    return m_started && !m_disposed && m_lease.held();
}

// Decides what follows the end of an item. The player also signals when completion is withdrawn,
// with false, which needs no action.
void PlayerScreenState::onCompleted(bool completed) {
    // A completion reported while a newer load has not opened yet belongs to the item before;
    // one reported after another screen took the player belongs to that screen's item.
    if (!completed || !ownsPlayer() || !m_watch->isOpened(m_loadGeneration.current())) {
        return;
    }
    // Written before the rule is applied, because its steps may seek back or move to another item
    // and the end position would be lost.
    writeProgress();
    switch (ItemEndRule::stepFor(m_sleep->atEnd(), canNext(), repeat(), queueLength())) {
    case ItemEndRule::Step::Stay:
        return;
    case ItemEndRule::Step::EndSleep:
        // Called with its default arguments, as the awaited end has come. No seek or jump follows,
        // so the item rests at its end.
        setSleepTimer();
        return;
    case ItemEndRule::Step::PlayNext:
        playNext();
        return;
    case ItemEndRule::Step::PlayAgain:
        // The player is a parameter and not a capture because the lambda object is gone after this
        // statement, while the coroutine may still be waiting and would then read dead captures.
        // The same item is played again without a new load; the seek is awaited first so that play
        // starts from zero.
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
        return;
    case ItemEndRule::Step::PlayFirst:
        // A full load through jumpTo(), in the queue's present order: a shuffled queue of three
        // that ended at index 2 goes on with the shuffled entry 0.
        jumpTo(0);
        return;
    }
}

QCoro::Task<void> PlayerScreenState::setEq(EqPreset preset, bool remember) {
    return m_equaliser->setEq(preset, remember);
}

QCoro::Task<void> PlayerScreenState::setCustomEq(bool remember) {
    return m_equaliser->setCustomEq(remember);
}

void PlayerScreenState::setRepeat(PlayRepeat repeat) {
    if (m_disposed) {
        return;
    }
    m_settings->setRepeat(repeat);
    repaint();
}

void PlayerScreenState::setSleepTimer(std::optional<milliseconds> after, bool atEnd) {
    m_sleep->set(after, atEnd);
}

// Collects what the menu depends on from the current item at the time of the call. A library video
// gives audio false and libraryVideo true, a library song the reverse, and a video link false for
// both.
PlayerMenu::Facts PlayerScreenState::menuFacts() const {
    const PlayItem& item = currentItem();
    return PlayerMenu::Facts{
        .audio = item.isAudio(),
        .libraryVideo = item.asset() != nullptr && !item.isAudio(),
        .queueLength = queueLength(),
        .hasAudioChoice = m_controls && m_controls->hasAudioChoice(),
        .pipSupported = pipSupported(),
    };
}

int PlayerScreenState::videoWidth() const {
    return player().state().width;
}

int PlayerScreenState::videoHeight() const {
    return player().state().height;
}

void PlayerScreenState::showMessage(const QString& text) {
    // Captures and casts can finish after the page has closed; their messages are then dropped.
    if (!m_disposed) {
        Q_EMIT messageRequested(text);
    }
}

void PlayerScreenState::reclaimKeys() {
    if (!m_disposed) {
        Q_EMIT reclaimKeysRequested();
    }
}

bool PlayerScreenState::sheetOpen() const {
    // Three places count their own open layers: the player's sheets, the track sheets and the
    // dialogs. One layer left in one of them is enough to keep the keys away from the page.
    return m_sheets->openSheets() > 0 || m_tracks->openSheets() > 0 || m_dialogs.openCount() > 0;
}

// ---------------------------------------------------------------------------------------------
// Failure

void PlayerScreenState::showFailure() {
    // Reached from both the watch and the loader, so a failure ends in the same state whichever of
    // them finds it: progress stopped, the watch marked failed and the loading state cleared.
    m_loader->stopProgress();
    m_watch->markFailed();
    m_loader->markNotLoading();
    // The error view needs a way out, so the controls are held shown; their new state is passed on
    // directly below, without waiting for a visibility signal.
    m_visibility->holdShown();
    syncControlsShown();
    repaint();
}

void PlayerScreenState::retry() {
    async::detach(loadCurrent(), QStringLiteral("player load"));
}

QString PlayerScreenState::errorTitle() const {
    const AppStrings& strings = AppStrings::current();
    // The title and the hint both depend on whether the item is remote: a link gets a hint to
    // check the connection, a local file gets an empty hint.
    return currentItem().isRemote() ? strings.couldntPlayLink() : strings.couldntOpenVideo();
}

QString PlayerScreenState::errorHint() const {
    return currentItem().isRemote() ? AppStrings::current().checkLinkConnection() : QString();
}

bool PlayerScreenState::isAudio() const {
    return currentItem().isAudio();
}

bool PlayerScreenState::heroPresent() const {
    // Compared by id and not by index, as shuffling can move the item. Going to another item hides
    // the picture, and coming back to the first makes this true again, since the picture is kept.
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

void PlayerScreenState::onVisibilityChanged() {
    // The controls are updated before the page is told to redraw, so bindings that run on the
    // signal read the new state. Visibility, cast and floating picture changes all arrive here
    // because controlsShown() has to be worked out again for each.
    syncControlsShown();
    repaint();
}

QCoro::Task<void> PlayerScreenState::setFullscreen(bool on) {
    return m_fullscreen->set(on);
}

void PlayerScreenState::toggleFullscreen() {
    // The wanted state is read at the moment of the call, so the toggle follows what the window
    // has now.
    async::detach(setFullscreen(!fullscreen()), QStringLiteral("player full screen"));
}

bool PlayerScreenState::handleKey(int key, int modifiers) {
    if (m_disposed || !m_started) {
        // False tells the caller that the key was not used here.
        return false;
    }
    return m_keys.handle(key, modifiers);
}

// Answers a request to go back, and returns true only when the page is really leaving. False means
// the request was used for something else or that the screen is already closed.
bool PlayerScreenState::maybePop() {
    if (m_disposed) {
        return false;
    }
    if (canPop()) {
        writeProgress();
        // Closed while the page is still drawn: the player stops while its video item still
        // takes frames. Stopped after the item has gone, libmpv's output would first wait out
        // the frames nobody draws (200 ms each), delaying the stop and the next open.
        dispose();
        // Sent directly and not through a checked helper, because m_disposed is already set and
        // such a helper would drop it.
        Q_EMIT popRequested();
        return true;
    }
    // The lock is tested before full screen, so a locked page in full screen shows the way to
    // unlock and stays in full screen.
    if (locked()) {
        showUnlockBriefly();
    } else if (fullscreen()) {
        async::detach(setFullscreen(false), QStringLiteral("player full screen"));
    }
    return false;
}

void PlayerScreenState::openMenu() {
    if (m_disposed || !m_started) {
        return;
    }
    async::detach(m_sheets->openMenu(), QStringLiteral("player menu"));
}

void PlayerScreenState::takeScreenshot() {
    if (!m_disposed && m_started) {
        m_capture->takeScreenshot();
    }
}

void PlayerScreenState::saveClip() {
    if (!m_disposed && m_started) {
        m_capture->saveClip();
    }
}

void PlayerScreenState::startCast() {
    // Picking a receiver needs a current item to send, so nothing happens before the start or
    // after closing.
    if (!m_disposed && m_started) {
        async::detach(m_cast->start(), QStringLiteral("cast start"));
    }
}

void PlayerScreenState::toggleCastPlayback() {
    async::detach(m_cast->togglePlayback(), QStringLiteral("cast play or pause"));
}

std::optional<ScreenCast::Source> PlayerScreenState::castSource() const {
    const PlayItem& item = currentItem();
    // A stream goes by its address; a library video's file is served.
    if (!item.uri() && !currentFile()) {
        return std::nullopt;
    }
    return ScreenCast::Source{.file = currentFile(), .url = item.uri(), .title = title()};
}
