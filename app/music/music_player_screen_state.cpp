/*
 * Stands between the music player's QML and the app: it passes taps, keys and drags on to the
 * controller, the library and the preferences, and gives their state back as values and signals.
 * The sheets run as coroutines that wait for an answer and then act on it, either detached from a
 * plain method or awaited by another coroutine. Since the screen can go away during such a wait, a
 * coroutine takes a token of m_alive first and tests it before it touches members again. close()
 * raises m_closing for good, and from then on most late answers and all toasts are dropped.
 */
#include "app/music/music_player_screen_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/playlist_actions.h"
#include "app/library/stores/playlist_store.h"
#include "app/look/app_theme.h"
#include "app/look/glass_dialog.h"
#include "app/look/glass_sheet.h"
#include "app/look/snackbars.h"
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_logging.h"
#include "app/music/music_player_rules.h"
#include "app/player/cast_device_picker.h"
#include "app/player/eq_gains.h"
#include "app/player/format_playback_time.h"
#include "app/player/player_prefs.h"
#include "app/shell/navigator.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>

#include <array>

using std::chrono::milliseconds;

namespace {
// The sheets' dark grey.
constexpr unsigned kSheetColor = 0xFF1C1C1E;
constexpr double kSheetHeight = 0.85;
constexpr double kQueueSheetHeight = 0.7;
// A tapped lyric line's time is a little early for the ear.
constexpr milliseconds kLyricLead{80};

// A chosen row's index is used to pick from these lists, so the sheets build their rows in the
// same order. These rates are exact in binary, which lets runSpeedSheet() find the current one
// with ==.
constexpr std::array<double, 6> kRates{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
constexpr std::array<int, 6> kCrossfades{0, 2, 4, 6, 8, 12};
// These texts are stored as the preference and compared in MusicPlayerRules::lookLabel(), where an
// unknown one falls back to the record.
const std::array<QString, 3> kLooks{QStringLiteral("record"), QStringLiteral("cover"),
                                    QStringLiteral("full")};

// Stands in for a container colour that the song's scheme leaves invalid.
QColor orFallback(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}

// Built outside the coroutines (GCC 12 miscompiles some brace lists inside one).
QVariantMap screenProperties(QObject* screen) {
    return {{QStringLiteral("screen"), QVariant::fromValue(screen)}};
}

QVariantMap row(const QString& label, bool checked) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("checked"), checked}};
}

QVariantMap rowsProperties(QObject* screen, const QString& title, const QVariantList& rows) {
    QVariantMap properties = screenProperties(screen);
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("rows"), rows);
    return properties;
}
} // namespace

// The song scheme is read through m_controller and the theme is built from the song scheme.
// Members are initialised in the order of their declaration, so the class has to declare the three
// in this order.
MusicPlayerScreenState::MusicPlayerScreenState(QObject* parent)
    : QObject(parent), m_controller(&MusicController::instance()),
      m_library(&MusicLibrary::instance()), m_songScheme(m_controller->scheme()),
      m_theme(themeFor(m_songScheme)) {
    m_connections.append(connect(m_controller, &MusicController::changed, this,
                                 &MusicPlayerScreenState::onMusicChanged));
    m_connections.append(
        connect(m_library, &MusicLibrary::changed, this, &MusicPlayerScreenState::songChanged));
    // The favourite button is right only once the favourites are read.
    if (m_library->loading()) {
        m_library->loadFavorites();
    }
}

MusicPlayerScreenState::~MusicPlayerScreenState() {
    dispose();
}

// Cuts the controller's and the library's signals off. It may run more than once: the list is
// emptied, so the destructor's call after an earlier one finds nothing to do.
void MusicPlayerScreenState::dispose() {
    for (const QMetaObject::Connection& connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
}

// The base is the dark theme whatever the app uses; the song supplies just the accent roles. The
// primary pair is taken as it is, while a missing container colour falls back to its plain role,
// such as primaryContainer to primary.
ColorScheme MusicPlayerScreenState::themeFor(const ColorScheme& song) {
    ColorScheme theme = AppTheme::dark();
    theme.primary = song.primary;
    theme.onPrimary = song.onPrimary;
    theme.primaryContainer = orFallback(song.primaryContainer, song.primary);
    theme.onPrimaryContainer = orFallback(song.onPrimaryContainer, song.onPrimary);
    theme.secondaryContainer = orFallback(song.secondaryContainer, song.secondary);
    theme.onSecondaryContainer = orFallback(song.onSecondaryContainer, song.onSecondary);
    return theme;
}

QString MusicPlayerScreenState::look() const {
    return PlayerPrefs::nowPlaying;
}

int MusicPlayerScreenState::crossfade() const {
    return PlayerPrefs::crossfade;
}

// The order of the tests matters: the current item is asked for only once the queue is known to
// hold one. An item without an asset does not count as a library song.
bool MusicPlayerScreenState::librarySong() const {
    return m_controller->active() && !m_controller->queue().isEmpty() &&
           m_controller->currentItem().asset() != nullptr;
}

bool MusicPlayerScreenState::favorite() const {
    return librarySong() && m_library->isFavorite(m_controller->currentItem().id());
}

// Music that is no longer active closes the screen, and no song signal follows. The theme is
// rebuilt only when the scheme differs, whereas songChanged goes out on each change.
void MusicPlayerScreenState::onMusicChanged() {
    if (!m_controller->active()) {
        close();
        return;
    }
    if (m_controller->scheme() != m_songScheme) {
        m_songScheme = m_controller->scheme();
        m_theme = themeFor(m_songScheme);
        Q_EMIT themeChanged();
    }
    // The favourite flag and the library-song flag follow the song and the library.
    Q_EMIT songChanged();
}

void MusicPlayerScreenState::close() {
    if (m_closing) {
        return;
    }
    // Raised before the signals, so a handler that calls close() again returns at once. Open
    // sheets are told before the screen itself is asked to close.
    m_closing = true;
    Q_EMIT sheetsClosing();
    Q_EMIT closeRequested();
}

// Work that ends after the screen began to close reports nothing.
void MusicPlayerScreenState::toast(const QString& text) {
    if (!m_closing) {
        Snackbars::instance().show(text);
    }
}

// ---- the screen ----

bool MusicPlayerScreenState::wideLayout(double width, double height) {
    return MusicPlayerRules::wideLayout(width, height);
}

double MusicPlayerScreenState::deckSide(double width, double height) {
    return MusicPlayerRules::deckSide(width, height);
}

double MusicPlayerScreenState::seekValue(double positionMs, double durationMs) const {
    // During a drag the bar follows the finger; otherwise playback would pull it back to the
    // player's position.
    if (m_dragFraction) {
        return std::clamp(*m_dragFraction, 0.0, 1.0);
    }
    return MusicPlayerRules::progress(milliseconds(qint64(positionMs)),
                                      milliseconds(qint64(durationMs)));
}

// The result tells the caller whether the key was used, so that other keys can go on to someone
// else.
bool MusicPlayerScreenState::handleKey(int key) {
    using Action = MusicPlayerRules::KeyAction;
    switch (MusicPlayerRules::keyAction(key)) {
    case Action::PlayPause:
        m_controller->playOrPause();
        return true;
    case Action::Next:
        m_controller->skipNext();
        return true;
    case Action::Previous:
        m_controller->skipPrevious();
        return true;
    case Action::Back:
        m_controller->seekBy(-MusicPlayerRules::kArrowStep);
        return true;
    case Action::Forward:
        m_controller->seekBy(MusicPlayerRules::kArrowStep);
        return true;
    case Action::None:
        break;
    }
    return false;
}

void MusicPlayerScreenState::scrub(double fraction) {
    // Without a duration a fraction stands for no time, so no drag begins.
    if (m_controller->duration().count() <= 0) {
        return;
    }
    m_dragFraction = std::clamp(fraction, 0.0, 1.0);
    Q_EMIT dragFractionChanged();
}

void MusicPlayerScreenState::seekToFraction(double fraction) {
    // The drag value goes first, so the bar reads the player's position again. After a plain tap
    // there is none, and endScrub() emits nothing.
    endScrub();
    m_controller->seekToFraction(std::clamp(fraction, 0.0, 1.0));
}

void MusicPlayerScreenState::endScrub() {
    if (m_dragFraction) {
        m_dragFraction.reset();
        Q_EMIT dragFractionChanged();
    }
}

QString MusicPlayerScreenState::repeatLabel(int repeat) {
    // QML hands over a plain int. The clamp keeps the cast within the enum as long as `all` stays
    // its last value.
    return MusicPlayerRules::repeatLabel(PlayRepeat(std::clamp(repeat, 0, int(PlayRepeat::all))));
}

void MusicPlayerScreenState::toggleLyrics() {
    m_showLyrics = !m_showLyrics;
    Q_EMIT showLyricsChanged();
}

void MusicPlayerScreenState::toggleFavorite() {
    if (librarySong()) {
        m_library->toggleFavorite(m_controller->currentItem().id());
    }
}

void MusicPlayerScreenState::findLyrics() {
    // A second tap during a search is ignored, so one search runs at a time.
    if (m_findingLyrics) {
        return;
    }
    async::detach(runFindLyrics(), QStringLiteral("music player lyrics search"));
}

QCoro::Task<void> MusicPlayerScreenState::runFindLyrics() {
    // Taken before the wait, because m_alive itself is gone once the object is. The copy lives in
    // the coroutine's frame.
    const async::AliveToken alive = m_alive.token();
    m_findingLyrics = true;
    Q_EMIT findingLyricsChanged();
    const AppStrings& texts = AppStrings::current();
    // Both outcomes leave their text here, and it is shown after the alive test. Success leaves it
    // empty, since found lyrics need no message.
    std::optional<QString> message;
    try {
        auto finding = m_controller->findLyricsOnline();
        if (!co_await finding) {
            message = texts.noLyricsFound();
        }
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "the lyrics lookup failed:" << error.what();
        message = texts.lyricsLookupFailed();
    }
    if (!alive.alive()) {
        co_return;
    }
    if (message) {
        toast(*message);
    }
    m_findingLyrics = false;
    Q_EMIT findingLyricsChanged();
}

void MusicPlayerScreenState::seekToLyric(double timeMs) {
    // A line at 12,000 ms is sought at 12,080 ms.
    m_controller->seekTo(milliseconds(qint64(timeMs)) + kLyricLead);
}

void MusicPlayerScreenState::startCast() {
    async::detach(runStartCast(), QStringLiteral("music player cast"));
}

QCoro::Task<void> MusicPlayerScreenState::runStartCast() {
    const async::AliveToken alive = m_alive.token();
    auto picking = pickCastDevice(CastPickerTheme::App);
    std::optional<CastTarget> target = co_await picking;
    // alive is tested before m_closing, since m_closing lies in the object that may be gone.
    if (!target || !alive.alive() || m_closing) {
        co_return;
    }
    co_await m_controller->startCast(std::move(*target));
}

// ---- the sheets ----

QCoro::Task<QVariant> MusicPlayerScreenState::showSheet(QString content, QVariantMap properties,
                                                        double maxHeight) {
    const async::AliveToken alive = m_alive.token();
    GlassSheetOptions options;
    options.dark = true;
    options.backgroundColor = QColor::fromRgba(kSheetColor);
    options.isScrollControlled = true;
    options.maxHeightFraction = maxHeight;
    QVariant answer;
    // A sheet that cannot be shown leaves the answer invalid, which the callers treat as no choice
    // made.
    try {
        answer =
            co_await showGlassSheet(Navigator::pageUrl(content), std::move(properties), options);
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "a music player sheet could not be shown:" << error.what();
    }
    // The sheet had the keyboard, so the screen is told to take the keys back, after a failure as
    // well.
    if (alive.alive()) {
        Q_EMIT reclaimKeysRequested();
    }
    co_return answer;
}

QCoro::Task<std::optional<int>> MusicPlayerScreenState::chooseRow(QString title,
                                                                  QVariantList rows) {
    // Kept as a local to bound the answer after the wait. Callers pass the index to at(), which
    // would throw for one outside the list.
    const int count = int(rows.size());
    const QVariant answer = co_await showSheet(QStringLiteral("MusicPlayerChoiceSheet"),
                                               rowsProperties(this, title, rows), kSheetHeight);
    bool isIndex = false;
    const int index = answer.toInt(&isIndex);
    if (!answer.isValid() || !isIndex || index < 0 || index >= count) {
        co_return std::nullopt;
    }
    co_return index;
}

void MusicPlayerScreenState::openSpeedSheet() {
    async::detach(runSpeedSheet(), QStringLiteral("music speed sheet"));
}

QCoro::Task<void> MusicPlayerScreenState::runSpeedSheet() {
    const async::AliveToken alive = m_alive.token();
    QVariantList rows;
    for (const double rate : kRates) {
        rows.append(row(rateLabel(rate), rate == m_controller->rate()));
    }
    const std::optional<int> chosen = co_await chooseRow(AppStrings::current().speed(), rows);
    if (chosen && alive.alive() && !m_closing) {
        // The index fits because one row was made for each entry of kRates.
        m_controller->setRate(kRates.at(std::size_t(*chosen)));
    }
}

void MusicPlayerScreenState::openEqSheet() {
    async::detach(runEqSheet(), QStringLiteral("music equaliser sheet"));
}

QCoro::Task<void> MusicPlayerScreenState::runEqSheet() {
    // The working gains live as long as the sheet; QML holds them through the sheet's content.
    auto* gains = new EqGains(this);
    gains->setGains(QList<double>(PlayerPrefs::eqBands.begin(), PlayerPrefs::eqBands.end()));
    QVariantMap properties = screenProperties(this);
    properties.insert(QStringLiteral("gains"), QVariant::fromValue<QObject*>(gains));
    // The gains are a child of this object and die with it if it goes while the sheet is open. The
    // guarded pointer then reads null, and the lines after the wait touch no other member.
    const QPointer<EqGains> held(gains);
    co_await showSheet(QStringLiteral("MusicPlayerEqSheet"), properties, kSheetHeight);
    if (held) {
        // Deleted through the event loop rather than at once, as the closing sheet's QML may still
        // refer to it.
        held->deleteLater();
    }
}

void MusicPlayerScreenState::chooseEqPreset(int preset) {
    // The empty gains are ignored, because the last argument selects the preset branch.
    async::detach(runEq(preset, {}, false), QStringLiteral("music equaliser preset"));
}

void MusicPlayerScreenState::applyCustomEq(EqGains* gains) {
    if (gains == nullptr) {
        return;
    }
    // The gains are handed over by value, so the coroutine does not depend on the sheet's object
    // staying alive.
    async::detach(runEq(0, gains->gains(), true), QStringLiteral("music custom equaliser"));
}

QCoro::Task<void> MusicPlayerScreenState::runEq(int preset, QList<double> gains, bool custom) {
    const async::AliveToken alive = m_alive.token();
    if (custom) {
        co_await m_controller->setCustomEq(std::move(gains));
    } else {
        // The cast stays within the enum as long as `night` is its last value.
        co_await m_controller->setEq(EqPreset(std::clamp(preset, 0, int(EqPreset::night))));
    }
    // Sent after the controller's call has finished, so a listener sees the new setting rather
    // than the old one.
    if (alive.alive()) {
        Q_EMIT eqApplied();
    }
}

void MusicPlayerScreenState::openSleepSheet() {
    async::detach(runSleepSheet(), QStringLiteral("music sleep sheet"));
}

QCoro::Task<void> MusicPlayerScreenState::runSleepSheet() {
    const async::AliveToken alive = m_alive.token();
    const QVariant answer = co_await showSheet(QStringLiteral("MusicPlayerSleepSheet"),
                                               screenProperties(this), kSheetHeight);
    // "Other…" closes the sheet first, then asks.
    if (alive.alive() && !m_closing && answer.toString() == u"other") {
        co_await askMinutes();
    }
}

QString MusicPlayerScreenState::sleepRemainingText() const {
    const auto remaining = m_controller->sleepRemaining();
    // No time is left to show while the timer is off, and the text is then empty.
    if (!remaining) {
        return {};
    }
    return AppStrings::current().sleepRemaining(MusicPlayerRules::sleepMinutesLeft(*remaining));
}

bool MusicPlayerScreenState::sleepTimerOff() const {
    // Both have to be checked, because a timer for the end of the song is kept apart from one with
    // a time.
    return !m_controller->sleepAt() && !m_controller->sleepAtEnd();
}

bool MusicPlayerScreenState::sleepTimerAtEnd() const {
    return m_controller->sleepAtEnd();
}

void MusicPlayerScreenState::chooseSleep(int minutes) {
    // The three choices share one call: minutes with false, nothing with false for off, and
    // nothing with true for the song's end.
    m_controller->setSleepTimer(std::chrono::minutes(minutes), false);
}

void MusicPlayerScreenState::chooseSleepOff() {
    m_controller->setSleepTimer(std::nullopt, false);
}

void MusicPlayerScreenState::chooseSleepAtEnd() {
    m_controller->setSleepTimer(std::nullopt, true);
}

QCoro::Task<void> MusicPlayerScreenState::askMinutes() {
    const async::AliveToken alive = m_alive.token();
    QVariant answer;
    try {
        answer = co_await showGlassDialog(
            Navigator::pageUrl(QStringLiteral("MusicPlayerMinutesDialog")), screenProperties(this));
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "the sleep minutes dialog could not be shown:" << error.what();
        co_return;
    }
    if (!alive.alive() || m_closing) {
        co_return;
    }
    // Asked for before the answer is looked at, so a cancelled dialog gives the keys back too.
    Q_EMIT reclaimKeysRequested();
    if (!answer.isValid()) {
        co_return;
    }
    // A text that is not a whole number from 1 to 999 leaves the timer as it was.
    if (const auto minutes = MusicPlayerRules::parseMinutes(answer.toString())) {
        chooseSleep(*minutes);
    }
}

void MusicPlayerScreenState::openQueueSheet() {
    async::detach(runQueueSheet(), QStringLiteral("music queue sheet"));
}

QCoro::Task<void> MusicPlayerScreenState::runQueueSheet() {
    const async::AliveToken alive = m_alive.token();
    const QVariant answer = co_await showSheet(QStringLiteral("MusicPlayerQueueSheet"),
                                               screenProperties(this), kQueueSheetHeight);
    // The playlist name is asked for after the queue sheet has closed, so the prompt does not lie
    // on top of it.
    if (alive.alive() && !m_closing && answer.toString() == u"save") {
        co_await saveQueueAsPlaylist();
    }
}

void MusicPlayerScreenState::jumpToRow(int row) {
    m_controller->jumpTo(row);
}

void MusicPlayerScreenState::dropQueueRow(int from, int insertion) {
    // Row 2 dropped at insertion 2 or 3 lands on 2 again, as both gaps touch its old place, and
    // the controller is not called.
    const int to = MusicPlayerRules::queueMoveTarget(from, insertion);
    if (to != from) {
        m_controller->moveInQueue(from, to);
    }
}

void MusicPlayerScreenState::removeQueueRow(int row) {
    m_controller->removeAt(row);
}

QCoro::Task<void> MusicPlayerScreenState::saveQueueAsPlaylist() {
    const async::AliveToken alive = m_alive.token();
    // Collected before the name prompt, so a queue that changes while the user types does not
    // alter what is saved. Items without an asset are left out, and if none remain there is no
    // prompt.
    QStringList ids;
    for (const PlayItem& item : m_controller->queue()) {
        if (item.asset() != nullptr) {
            ids.append(item.id());
        }
    }
    if (ids.isEmpty()) {
        co_return;
    }
    auto prompting = promptPlaylistName(this);
    const std::optional<QString> name = co_await prompting;
    // m_closing is not tested: once a name is given the playlist is saved even while the screen
    // closes, and toast() stays quiet by itself.
    if (!name || !alive.alive()) {
        co_return;
    }
    // A local copy, because this object may be gone after the playlist is created and the songs
    // must still be added to it.
    MusicLibrary* library = m_library;
    const Playlist playlist = co_await PlaylistStore::music().create(*name);
    co_await library->addToPlaylist(playlist.id, ids);
    if (alive.alive()) {
        toast(AppStrings::current().queueSaved(*name));
    }
}

void MusicPlayerScreenState::openMenu() {
    async::detach(runMenu(), QStringLiteral("music player menu"));
}

void MusicPlayerScreenState::setVolume(double percent) {
    m_controller->setVolume(percent);
}

QCoro::Task<void> MusicPlayerScreenState::runMenu() {
    const async::AliveToken alive = m_alive.token();
    QVariantMap properties = screenProperties(this);
    // Both values are taken as the menu opens; these properties do not follow later changes.
    properties.insert(QStringLiteral("volume"), m_controller->volume());
    properties.insert(QStringLiteral("librarySong"), librarySong());
    const QVariant answer =
        co_await showSheet(QStringLiteral("MusicPlayerMenu"), properties, kSheetHeight);
    if (!alive.alive() || m_closing) {
        co_return;
    }
    // These words are the contract with MusicPlayerMenu. An empty or unknown one does nothing,
    // which covers a dismissed menu.
    const QString action = answer.toString();
    if (action == u"look") {
        co_await runLookSheet();
    } else if (action == u"crossfade") {
        co_await runCrossfadeSheet();
    } else if (action == u"playlist") {
        co_await addToPlaylist();
    } else if (action == u"cast") {
        co_await runStartCast();
    } else if (action == u"external") {
        co_await m_controller->openExternally();
    } else if (action == u"stop") {
        m_controller->stop();
    }
}

QCoro::Task<void> MusicPlayerScreenState::runLookSheet() {
    const async::AliveToken alive = m_alive.token();
    QVariantList rows;
    for (const QString& look : kLooks) {
        rows.append(row(lookLabel(look), look == PlayerPrefs::nowPlaying));
    }
    const std::optional<int> chosen =
        co_await chooseRow(AppStrings::current().nowPlayingLook(), rows);
    if (!chosen || !alive.alive() || m_closing) {
        co_return;
    }
    // Changed in memory and announced before the save, so the screen does not wait for the write.
    // Nothing of this object is used afterwards, so no further alive test is needed.
    PlayerPrefs::nowPlaying = kLooks.at(std::size_t(*chosen));
    Q_EMIT prefsChanged();
    co_await PlayerPrefs::save();
}

QCoro::Task<void> MusicPlayerScreenState::runCrossfadeSheet() {
    const async::AliveToken alive = m_alive.token();
    QVariantList rows;
    for (const int seconds : kCrossfades) {
        rows.append(row(crossfadeLabel(seconds), seconds == PlayerPrefs::crossfade));
    }
    const std::optional<int> chosen =
        co_await chooseRow(AppStrings::current().crossfadeBetweenSongs(), rows);
    if (!chosen || !alive.alive() || m_closing) {
        co_return;
    }
    PlayerPrefs::crossfade = kCrossfades.at(std::size_t(*chosen));
    Q_EMIT prefsChanged();
    // Copied before the save, so that the preload is refreshed with the new crossfade even if the
    // screen has gone meanwhile.
    MusicController* controller = m_controller;
    co_await PlayerPrefs::save();
    controller->refreshPreload();
}

QCoro::Task<void> MusicPlayerScreenState::addToPlaylist() {
    // Asked again although the menu was given the flag, since the song can change while the menu
    // is open.
    if (!librarySong()) {
        co_return;
    }
    MusicLibrary* library = m_library;
    // The leading "::" picks the free function; without it the name would find this method, which
    // takes no arguments. The song's id is read before the wait, so a later song change does not
    // matter.
    auto adding = ::addToPlaylist(this, QStringList{m_controller->currentItem().id()},
                                  AddToPlaylistOptions{.music = true});
    // The playlists are reloaded through the local pointer whether or not the screen is still
    // there.
    if (co_await adding) {
        library->reloadPlaylists();
    }
}

// ---- labels ----

QString MusicPlayerScreenState::rateLabel(double rate) {
    return MusicPlayerRules::rateLabel(rate);
}

QString MusicPlayerScreenState::lookLabel(const QString& look) {
    return MusicPlayerRules::lookLabel(look);
}

QString MusicPlayerScreenState::crossfadeLabel(int seconds) {
    return MusicPlayerRules::crossfadeLabel(seconds);
}

QString MusicPlayerScreenState::volumeTitle(double percent) {
    return MusicPlayerRules::volumeTitle(percent);
}

// Like the labels above, this just forwards, so that QML can reach the rules through the screen
// object.
int MusicPlayerScreenState::queueInitialOffset(int index) {
    return MusicPlayerRules::queueInitialOffset(index);
}

int MusicPlayerScreenState::queueDropInsertion(int from, double dy, int count) {
    return MusicPlayerRules::queueDropInsertion(from, dy, count);
}

// The bullet appears only when both parts are there. An empty artist or a duration of 0 or less is
// left out, and with neither the text is empty.
QString MusicPlayerScreenState::queueRowSubtitle(const QString& artist, double durationMs) {
    QStringList parts;
    if (!artist.isEmpty()) {
        parts.append(artist);
    }
    if (durationMs > 0) {
        parts.append(timeText(durationMs));
    }
    return parts.join(QStringLiteral(" \u2022 "));
}

QString MusicPlayerScreenState::timeText(double ms) {
    // The cast cuts off a fraction of a millisecond before the time is formatted.
    return formatPlaybackTime(milliseconds(qint64(ms)));
}
