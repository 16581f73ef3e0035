/*
 * Mirrors the music controller into cached members that QML binds to, and passes user commands
 * back to it. Each controller change runs refresh(), which compares fresh readings with the cache
 * through readSong(), readSound() and readDetails(), and emits only for differences. Commands
 * mostly forward to the controller and leave the cache alone, since the new state comes back
 * through the same refresh. The cast picker and the lyrics editor are coroutines: they copy what
 * they need before suspending, then check the token from m_alive before using members again. The
 * receiver's name is the one cached value a command writes itself.
 */
#include "app/music/now_playing.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/look/snackbars.h"
#include "app/music/lyrics_service.h"
#include "app/music/music_art_cache.h"
#include "app/music/music_art_image_provider.h"
#include "app/music/music_controller.h"
#include "app/music/music_logging.h"
#include "app/network/cast_target.h"
#include "app/player/cast_device_picker.h"
#include "app/shell/navigator.h"

#include <QDateTime>
#include <QJSValue>
#include <QQmlEngine>

#include <chrono>
#include <exception>

using std::chrono::milliseconds;

namespace {

// Sets the field and emits the notifier when the value differs.
template <class T, class Signal> void update(NowPlaying* self, T& field, T value, Signal signal) {
    // The field is stored before the signal goes out, so a slot that reads the property back gets
    // the new value. T is deduced from both the field and the value, so their types must match
    // exactly; that is why callers cast to int or qint64.
    if (field != value) {
        field = std::move(value);
        Q_EMIT(self->*signal)();
    }
}

// Drops the fraction toward zero: 1500.9 becomes 1500 ms and -0.5 becomes 0.
milliseconds msOf(double value) {
    return milliseconds{qint64(value)};
}

} // namespace

// The connections come first and the first reading last, so the properties already hold the
// controller's state when the constructor returns.
NowPlaying::NowPlaying(MusicController& controller, QObject* parent)
    : QObject(parent), m_controller(controller) {
    connect(&controller, &MusicController::changed, this, &NowPlaying::refresh);
    // Position and duration are forwarded signal to signal and have no cached copy; their getters
    // read the controller each time.
    connect(&controller, &MusicController::positionChanged, this, &NowPlaying::positionChanged);
    connect(&controller, &MusicController::durationChanged, this, &NowPlaying::durationChanged);
    // The controller's notices ("File not found", "Picking up from 10:00"...).
    connect(&controller, &MusicController::messages, this,
            [](const QString& text) { Snackbars::instance().show(text); });
    // A song's covers were forgotten (its tags were saved): the art is asked for again.
    connect(&MusicArtCache::instance(), &MusicArtCache::revisionChanged, this, [this] {
        // The bytes in m_art may be unchanged here, so refresh() alone would not notice. The new
        // serial gives the same song a new address, which makes the images load again.
        ++m_artSerial;
        Q_EMIT artChanged();
    });
    refresh();
}

NowPlaying::~NowPlaying() = default;

NowPlaying* NowPlaying::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(jsEngine);
    // Owned by the engine: each engine reads the controller installed when it first used this.
    auto* nowPlaying = new NowPlaying(MusicController::instance(), qmlEngine);
    // The parent engine deletes the object; explicit C++ ownership keeps the JavaScript side from
    // claiming it as well.
    QQmlEngine::setObjectOwnership(nowPlaying, QQmlEngine::CppOwnership);
    return nowPlaying;
}

double NowPlaying::position() const {
    return double(m_controller.position().count());
}

double NowPlaying::duration() const {
    return double(m_controller.duration().count());
}

double NowPlaying::positionNow() const {
    return double(m_controller.positionNow().count());
}

QUrl NowPlaying::artSourceAt(int size) const {
    if (!m_art || m_songId.isEmpty()) {
        return {};
    }
    // The serial makes the address unique to one state of the art: when it goes from 3 to 4, an
    // image cached under the old address no longer matches.
    return MusicArtImageProvider::sourceFor(m_songId, size, m_artSerial);
}

QVariant NowPlaying::spectrum() const {
    return m_spectrum ? QVariant::fromValue(*m_spectrum) : QVariant();
}

// Asks the controller instead of comparing with m_songId, so the answer does not depend on when
// the last refresh ran.
bool NowPlaying::isCurrent(const QString& id) const {
    return m_controller.isCurrent(id);
}

void NowPlaying::refresh() {
    const MusicController& c = m_controller;
    // An active controller with an empty queue counts as inactive, giving index 0 and count 0.
    // Values are emitted one at a time, so a slot on indexChanged can still read the previous
    // song's title.
    const bool active = c.active() && !c.queue().isEmpty();
    update(this, m_index, active ? c.index() : 0, &NowPlaying::indexChanged);
    update(this, m_count, active ? int(c.queue().size()) : 0, &NowPlaying::countChanged);
    update(this, m_canNext, active && c.canNext(), &NowPlaying::canNextChanged);
    update(this, m_hasNext, active && c.hasNext(), &NowPlaying::hasNextChanged);
    update(this, m_playing, c.playing(), &NowPlaying::playingChanged);
    update(this, m_loading, c.loading(), &NowPlaying::loadingChanged);
    readSong();
    readSound();
    readDetails();
    // Last, so a screen reacting to the end of music reads the rest already cleared.
    update(this, m_active, active, &NowPlaying::activeChanged);
}

void NowPlaying::readSong() {
    const MusicController& c = m_controller;
    // These start empty and are filled only for a current item, so the end of music clears the
    // texts through the same updates as a song change.
    QString id;
    QString title;
    QString artist;
    QString album;
    QString subtitle;
    bool library = false;
    if (c.active() && !c.queue().isEmpty()) {
        const PlayItem& item = c.currentItem();
        id = item.id();
        title = c.titleOf(item);
        library = item.asset() != nullptr;
        if (library) {
            // A library song without an entry here keeps an empty artist and album, and its
            // subtitle falls back to the unknown-artist text.
            const auto info = c.infos().constFind(id);
            if (info != c.infos().cend()) {
                artist = info->artist.value_or(QString());
                album = info->album.value_or(QString());
            }
            // Only the subtitle gets the fallback; the artist property stays empty. With no artist
            // and the album "Blue", the subtitle is the unknown-artist text followed by " • Blue".
            subtitle = artist.isEmpty() ? AppStrings::of(this).unknownArtist() : artist;
            if (!album.isEmpty()) {
                subtitle += QStringLiteral(" • ") + album;
            }
        } else if (item.uri()) {
            subtitle = item.uri()->host();
        }
    }
    // All texts are worked out before the first signal, so the song is read from the controller in
    // one go.
    update(this, m_songId, id, &NowPlaying::songIdChanged);
    update(this, m_title, title, &NowPlaying::titleChanged);
    update(this, m_artist, artist, &NowPlaying::artistChanged);
    update(this, m_album, album, &NowPlaying::albumChanged);
    update(this, m_subtitle, subtitle, &NowPlaying::subtitleChanged);
    update(this, m_librarySong, library, &NowPlaying::librarySongChanged);
}

void NowPlaying::readSound() {
    const MusicController& c = m_controller;
    update(this, m_repeat, int(c.repeat()), &NowPlaying::repeatChanged);
    update(this, m_shuffle, c.shuffle(), &NowPlaying::shuffleChanged);
    update(this, m_volume, c.volume(), &NowPlaying::volumeChanged);
    update(this, m_rate, c.rate(), &NowPlaying::rateChanged);

    std::optional<qint64> sleepAt;
    if (c.sleepAt()) {
        sleepAt = c.sleepAt()->count();
    }
    // The comparison uses the timer's own end and flag, not the remaining time, which shrinks
    // between refreshes and would emit each time.
    if (sleepAt != m_sleepAt || c.sleepAtEnd() != m_sleepAtEnd) {
        m_sleepAt = sleepAt;
        m_sleepAtEnd = c.sleepAtEnd();
        // The deadline moves only when the timer does, not with the clock read now.
        const std::optional<milliseconds> remaining = c.sleepRemaining();
        // With the clock at 1,000,000 ms and 600,000 ms remaining, the deadline is 1,600,000. It
        // stays 0 when nothing is counting down, which sleepActive() relies on.
        m_sleepDeadline =
            remaining ? QDateTime::currentMSecsSinceEpoch() + remaining->count() : qint64(0);
        Q_EMIT sleepChanged();
    }

    const int preset = int(c.eqPreset());
    // The three values share one notifier, so they are compared together and stored before a
    // single emission.
    if (preset != m_eqPreset || c.customEq() != m_customEq || c.eqFailed() != m_eqFailed) {
        m_eqPreset = preset;
        m_customEq = c.customEq();
        m_eqFailed = c.eqFailed();
        Q_EMIT eqChanged();
    }
}

void NowPlaying::readDetails() {
    const MusicController& c = m_controller;
    const std::optional<Lyrics>& lyrics = c.lyrics();
    const QString text = lyrics ? lyrics->text() : QString();
    const bool synced = lyrics && lyrics->synced();
    // Presence is compared apart from the text, because lyrics with empty text and no lyrics both
    // give an empty string.
    if (lyrics.has_value() != m_hasLyrics || text != m_lyricsText || synced != m_lyricsSynced) {
        m_hasLyrics = lyrics.has_value();
        m_lyricsText = text;
        m_lyricsSynced = synced;
        Q_EMIT lyricsChanged();
    }
    update(this, m_lyricsLoading, c.lyricsLoading(), &NowPlaying::lyricsLoadingChanged);
    // The controller's finer offset is cut to whole milliseconds, so a change below one
    // millisecond may emit nothing.
    update(this, m_lyricsOffsetMs,
           qint64(std::chrono::duration_cast<milliseconds>(c.lyricsOffset()).count()),
           &NowPlaying::lyricsOffsetChanged);

    const std::optional<QByteArray> art = c.active() ? c.art() : std::nullopt;
    // The song id is part of the address, so a new song with art changes it too.
    if (art != m_art) {
        m_art = art;
        ++m_artSerial;
        Q_EMIT artChanged();
    }
    update(this, m_scheme, c.scheme(), &NowPlaying::schemeChanged);

    // A spectrum is the same one while it shares the same bytes.
    const std::optional<AudioSpectrum> spectrum = c.active() ? c.spectrum() : std::nullopt;
    const auto bytesOf = [](const std::optional<AudioSpectrum>& s) {
        return s ? s->data().data() : nullptr;
    };
    // Presence is checked separately since bytesOf() returns null for a missing spectrum, and a
    // present one without data could give null too.
    if (spectrum.has_value() != m_spectrum.has_value() ||
        bytesOf(spectrum) != bytesOf(m_spectrum)) {
        m_spectrum = spectrum;
        Q_EMIT spectrumChanged();
    }

    const bool casting = c.castSession() != nullptr;
    // The controller is asked only whether a session exists. The name written by castToPicked() is
    // kept while a session lasts and dropped once it is gone, so the next cast cannot show an old
    // receiver.
    QString device = casting ? m_castDevice : QString();
    if (casting != m_casting || device != m_castDevice || c.castPlaying() != m_castPlaying) {
        m_casting = casting;
        m_castDevice = device;
        m_castPlaying = c.castPlaying();
        Q_EMIT castChanged();
    }
}

// ---- commands ----

void NowPlaying::playOrPause() {
    m_controller.playOrPause();
}

void NowPlaying::skipNext() {
    m_controller.skipNext();
}

void NowPlaying::skipPrevious() {
    m_controller.skipPrevious();
}

void NowPlaying::seekBy(double deltaMs) {
    m_controller.seekBy(msOf(deltaMs));
}

void NowPlaying::seekTo(double positionMs) {
    // Negative positions become 0; the upper end is not limited here.
    m_controller.seekTo(msOf(std::max(positionMs, 0.0)));
}

void NowPlaying::seekToFraction(double fraction) {
    m_controller.seekToFraction(std::clamp(fraction, 0.0, 1.0));
}

void NowPlaying::setShuffle(bool on) {
    m_controller.setShuffle(on);
}

void NowPlaying::cycleRepeat() {
    m_controller.cycleRepeat();
}

void NowPlaying::setVolume(double percent) {
    m_controller.setVolume(percent);
    // The controller announces no change of the volume itself.
    refresh();
}

void NowPlaying::setRate(double rate) {
    m_controller.setRate(rate);
}

void NowPlaying::setSleepTimer(double afterMs) {
    m_controller.setSleepTimer(msOf(std::max(afterMs, 0.0)));
}

void NowPlaying::setSleepAtEnd() {
    m_controller.setSleepTimer(std::nullopt, true);
}

void NowPlaying::clearSleepTimer() {
    m_controller.setSleepTimer();
}

void NowPlaying::setEqPreset(int preset) {
    // QML can pass any int, so it is checked before the cast to the enum: -1 and 5 are ignored.
    // The check relies on normal and night being the first and last values, so a preset added
    // after night needs a new upper bound.
    if (preset < int(EqPreset::normal) || preset > int(EqPreset::night)) {
        return;
    }
    async::detach(m_controller.setEq(EqPreset(preset)), QStringLiteral("music equaliser"));
}

void NowPlaying::setCustomEq(const QList<double>& gains) {
    async::detach(m_controller.setCustomEq(gains), QStringLiteral("music equaliser"));
}

void NowPlaying::jumpTo(int i) {
    m_controller.jumpTo(i);
}

void NowPlaying::moveInQueue(int from, int to) {
    m_controller.moveInQueue(from, to);
}

void NowPlaying::removeSongs(const QStringList& ids) {
    // Duplicate ids collapse in the set, and their order is lost.
    m_controller.removeSongs(QSet<QString>(ids.cbegin(), ids.cend()));
}

void NowPlaying::stop() {
    m_controller.stop();
}

void NowPlaying::nudgeLyrics(double deltaMs) {
    // Multiplying before truncating keeps fractions of a millisecond: 250.5 ms becomes 250,500 µs.
    m_controller.nudgeLyrics(std::chrono::microseconds{qint64(deltaMs * 1000)});
}

void NowPlaying::openExternally() {
    async::detach(m_controller.openExternally(), QStringLiteral("music open externally"));
}

void NowPlaying::pickCastDevice() {
    async::detach(castToPicked(), QStringLiteral("music cast"));
}

QCoro::Task<void> NowPlaying::castToPicked() {
    const async::AliveToken alive = m_alive.token();
    // The leading :: selects the free function; without it the member of the same name would be
    // found.
    std::optional<CastTarget> target = co_await ::pickCastDevice(CastPickerTheme::App);
    if (!target || !alive.alive()) {
        co_return;
    }
    // Copied now because the target is moved away on the next line.
    const QString device = target->name();
    co_await m_controller.startCast(std::move(*target));
    // The token is tested first, as m_controller may only be read while this object lives. A start
    // that failed leaves no session, so no name is stored.
    if (alive.alive() && m_controller.castSession() && device != m_castDevice) {
        m_castDevice = device;
        Q_EMIT castChanged();
    }
}

void NowPlaying::toggleCastPlayback() {
    async::detach(m_controller.toggleCastPlayback(), QStringLiteral("music cast play or pause"));
}

void NowPlaying::stopCast() {
    m_controller.stopCast();
}

// ---- lyrics ----

void NowPlaying::editLyrics() {
    async::detach(editLyricsFlow(), QStringLiteral("lyrics editor"));
}

void NowPlaying::removeLyrics() {
    if (m_active) {
        // Removal is a save with empty text. The id and the library flag are passed by value, so a
        // song change during the save does not redirect it.
        async::detach(saveEditedLyrics(m_songId, m_librarySong, QString()),
                      QStringLiteral("lyrics removal"));
    }
}

QCoro::Task<void> NowPlaying::editLyricsFlow() {
    if (!m_active) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    // The song the editor is opened for, whatever plays when it closes.
    const QString songId = m_songId;
    const bool librarySong = m_librarySong;
    const QVariantMap properties{{QStringLiteral("songId"), songId},
                                 {QStringLiteral("title"), m_title},
                                 {QStringLiteral("text"), m_lyricsText}};
    QVariant result =
        co_await Navigator::instance().push(QStringLiteral("LyricsEditorScreen"), properties);
    if (!alive.alive()) {
        co_return;
    }
    // A result built in QML can arrive wrapped in a QJSValue; it is unwrapped first so that
    // toMap() finds its entries.
    if (result.metaType() == QMetaType::fromType<QJSValue>()) {
        result = result.value<QJSValue>().toVariant();
    }
    const QVariantMap edited = result.toMap();
    // Left by the back action: nothing changes.
    if (!edited.contains(QStringLiteral("text"))) {
        co_return;
    }
    // The library flag is the one copied at opening, since m_librarySong may describe another song
    // by now.
    co_await saveEditedLyrics(edited.value(QStringLiteral("songId")).toString(), librarySong,
                              edited.value(QStringLiteral("text")).toString());
}

QCoro::Task<void> NowPlaying::saveEditedLyrics(QString songId, bool librarySong, QString text) {
    const async::AliveToken alive = m_alive.token();
    try {
        // Decided when the text arrives, not when the editor opened. If song A was edited and B
        // now plays, the text of A goes straight to the service and the lyrics of B stay on
        // screen.
        if (m_controller.isCurrent(songId)) {
            co_await m_controller.setLyrics(std::move(text));
        } else if (librarySong) {
            co_await LyricsService::save(std::move(songId), std::move(text));
        }
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "saving lyrics failed:" << error.what();
        // Logging needs no member, but the notice looks up its text through this object, so it is
        // shown only while the object exists.
        if (alive.alive()) {
            Snackbars::instance().show(AppStrings::of(this).lyricsNotSaved());
        }
    }
}
