/*
 * Connects the shared player to the desktop's media controls: requests come in through two
 * adaptors and are checked here before they reach the player, and the handler's changes go out as
 * D-Bus signals. Each connected change ends in announceChanges, which compares a fresh snapshot
 * with the last one. Covers take a side path: refreshArt hands the write to a worker thread,
 * onArtWritten takes the result back on the service's thread, and a generation counter tells
 * outdated results from the wanted one.
 */
#include "app/player/mpris_service.h"

#include "app/async/detach.h"
#include "app/player/mpris_metadata.h"
#include "app/player/mpris_player_adaptor.h"
#include "app/player/mpris_root_adaptor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcMpris, "vexalune.mpris")

namespace {
using std::chrono::milliseconds;

constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char kBusName[] = "org.mpris.MediaPlayer2.vexalune";
// A jump of the published position beyond its steady run is a seek.
constexpr milliseconds kSeekJump{1000};

// Truncates toward zero: 1999 microseconds become 1 ms and -999 become 0.
milliseconds fromMicros(qlonglong micros) {
    return std::chrono::duration_cast<milliseconds>(std::chrono::microseconds(micros));
}
} // namespace

MprisService::MprisService(PlaybackAudioHandler& handler, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_handler(handler), m_bus(std::move(bus)),
      m_artFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                  QStringLiteral("/media-controls")) {
    // One thread keeps writes and removals in the order they were asked for. With more, the
    // removal of a cover could run after a new write of the same file.
    m_artWriter.setMaxThreadCount(1);
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    connect(&handler, &PlaybackAudioHandler::playbackStatusChanged, this, &MprisService::onStatus);
    connect(&handler, &PlaybackAudioHandler::currentMediaChanged, this, &MprisService::refreshArt);
    connect(&handler, &PlaybackAudioHandler::artChanged, this, &MprisService::refreshArt);
    // The stop slot carries next and previous, so its change can flip CanGoNext and CanGoPrevious.
    connect(&handler, &PlaybackAudioHandler::onStopChanged, this, [this] { announceChanges(); });
    connect(&handler.player(), &AbstractMediaPlayer::volumeChanged, this,
            [this] { announceChanges(); });
}

MprisService::~MprisService() {
    // Writes not begun are skipped; the files of those that ran go with the service.
    ++m_artGeneration;
    // Workers read m_artGeneration through this object, so they must be finished before its
    // members go.
    m_artWriter.waitForDone();
    // m_wantedArtFile covers a file that is written but whose queued onArtWritten has not run, so
    // that m_artFile does not name it yet.
    for (const QString& file : {m_artFile, m_wantedArtFile}) {
        if (!file.isEmpty()) {
            QFile::remove(file);
        }
    }
    if (!m_busName.isEmpty()) {
        m_bus.unregisterService(m_busName);
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    }
}

// The object is registered before the name, so a client that sees the name finds the object. On
// false nothing stays registered: the bus is not connected, the object was refused or both names
// are taken.
bool MprisService::start() {
    if (!m_bus.isConnected()) {
        return false;
    }
    if (!m_bus.registerObject(QString::fromLatin1(kObjectPath), this,
                              QDBusConnection::ExportAdaptors)) {
        qCWarning(lcMpris) << "the media controls' object could not be registered";
        return false;
    }
    // A second instance of the program takes a name of its own, as MPRIS asks.
    const QString usual = QString::fromLatin1(kBusName);
    const QString perProcess =
        usual + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    for (const QString& name : {usual, perProcess}) {
        if (m_bus.registerService(name)) {
            m_busName = name;
            // The baseline for later signals: only differences from these values are announced.
            m_announced = playerProperties();
            m_lastStatus = m_handler.playbackStatus();
            return true;
        }
    }
    qCWarning(lcMpris) << "the media controls' bus name is taken";
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    return false;
}

// The file name is derived from the cover's content, so an unchanged name needs no new write.
// Otherwise the old URL is dropped at once, and the metadata goes without a cover until
// onArtWritten reports the new file. Empty or absent art only clears.
void MprisService::refreshArt() {
    const std::optional<QByteArray> art = m_handler.currentArt();
    QString file;
    if (art && !art->isEmpty()) {
        // A name of its own per cover, so that a panel never shows a cached earlier one.
        const QByteArray digest = QCryptographicHash::hash(*art, QCryptographicHash::Sha1).toHex();
        file = QDir(m_artFolder)
                   .filePath(QStringLiteral("cover-") + QString::fromLatin1(digest.left(16)));
    }
    if (file == m_wantedArtFile) {
        announceChanges();
        return;
    }
    // Counted up for a cleared cover too, so that a write still waiting is skipped.
    const quint64 generation = ++m_artGeneration;
    m_wantedArtFile = file;
    if (!m_artFile.isEmpty()) {
        removeArtFile(std::exchange(m_artFile, QString()));
        m_artUrl.clear();
    }
    if (!file.isEmpty()) {
        m_artWriter.start([this, file, folder = m_artFolder, bytes = *art, generation] {
            if (m_artGeneration.load() != generation) {
                return; // a newer cover was asked for before this one's turn
            }
            // QSaveFile writes under a temporary name and renames: the file is whole or absent.
            QSaveFile out(file);
            const bool ok = QDir().mkpath(folder) && out.open(QIODevice::WriteOnly) &&
                            out.write(bytes) == bytes.size() && out.commit();
            // Queued to the service's thread, so the worker never touches m_artFile or m_artUrl.
            QMetaObject::invokeMethod(
                this, [this, file, generation, ok] { onArtWritten(file, generation, ok); },
                Qt::QueuedConnection);
        });
    }
    announceChanges();
}

// Take a cover that is asked for, replaced and asked for again: the first write's result is
// outdated, yet its file has the wanted name, and removing it could delete what the third request
// writes.
void MprisService::onArtWritten(const QString& file, quint64 generation, bool ok) {
    if (generation != m_artGeneration.load()) {
        // Superseded: its file goes unless the newest asks for the same cover again.
        if (ok && file != m_wantedArtFile) {
            removeArtFile(file);
        }
        return;
    }
    if (!ok) {
        qCWarning(lcMpris) << "the cover for the media controls could not be written";
        return;
    }
    m_artFile = file;
    m_artUrl = QUrl::fromLocalFile(file).toString();
    announceChanges();
}

void MprisService::removeArtFile(const QString& file) {
    // On the writer, after the writes asked for before.
    m_artWriter.start([file] { QFile::remove(file); });
}

QString MprisService::playbackStatus() const {
    return mpris::playbackStatus(m_handler.playbackStatus(), m_handler.currentMedia().has_value());
}

QVariantMap MprisService::metadata() const {
    return mpris::metadata(m_handler.currentMedia(), m_artUrl);
}

double MprisService::rate() const {
    return m_handler.player().state().rate;
}

void MprisService::setRate(double rate) {
    // NaN is not caught by the comparison with 0, so isfinite has to stop it before the clamp.
    if (!std::isfinite(rate) || rate <= 0) {
        return; // MPRIS: a rate of 0 or below is not a pause request to obey here
    }
    async::detach(m_handler.player().setRate(std::clamp(rate, kMinimumRate, kMaximumRate)),
                  QStringLiteral("media controls rate"));
}

// The player counts in percent, MPRIS from 0.0 to 1.0: 50 becomes 0.5, and a boost to 150 reads as
// 1.5.
double MprisService::volume() const {
    return m_handler.player().state().volume / 100.0;
}

void MprisService::setVolume(double volume) {
    if (!std::isfinite(volume)) {
        return;
    }
    // Never louder than full from outside: a boost is the program's own choice.
    async::detach(m_handler.player().setVolume(std::clamp(volume, 0.0, 1.0) * 100.0),
                  QStringLiteral("media controls volume"));
}

qlonglong MprisService::position() const {
    if (!m_handler.currentMedia()) {
        return 0;
    }
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(m_handler.player().state().position);
    return micros.count();
}

// The next callable sits in the current user's stop slot and may be empty. next() relies on this
// check before it calls it.
bool MprisService::canGoNext() const {
    const auto& slot = m_handler.onStop();
    return m_handler.currentMedia() && slot && slot->next;
}

bool MprisService::canGoPrevious() const {
    const auto& slot = m_handler.onStop();
    return m_handler.currentMedia() && slot && slot->previous;
}

bool MprisService::canPlay() const {
    return m_handler.currentMedia().has_value();
}
bool MprisService::canPause() const {
    return m_handler.currentMedia().has_value();
}

// A duration of zero rules seeking out; seek and setPosition both start with this check.
bool MprisService::canSeek() const {
    return m_handler.currentMedia() && m_handler.player().state().duration > milliseconds(0);
}

void MprisService::next() {
    if (canGoNext()) {
        m_handler.onStop()->next();
    }
}

void MprisService::previous() {
    if (canGoPrevious()) {
        m_handler.onStop()->previous();
    }
}

void MprisService::pause() {
    if (canPause()) {
        async::detach(m_handler.player().pause(), QStringLiteral("media controls pause"));
    }
}

void MprisService::playPause() {
    if (m_handler.player().state().playing) {
        pause();
    } else {
        play();
    }
}

void MprisService::stop() {
    // The current user stops in its own way (the video screen closes, music ends its session).
    if (m_handler.currentMedia() && m_handler.onStop() && m_handler.onStop()->routine) {
        m_handler.onStop()->routine();
    }
}

void MprisService::play() {
    if (canPlay()) {
        async::detach(m_handler.player().play(), QStringLiteral("media controls play"));
    }
}

void MprisService::seek(qlonglong offsetMicros) {
    if (!canSeek()) {
        return;
    }
    // At 5000 ms of a 60000 ms item, an offset of -8000000 gives -3000 and ends at 0, while
    // +55000000 gives exactly 60000 and acts as next.
    const milliseconds target = m_handler.player().state().position + fromMicros(offsetMicros);
    if (target >= m_handler.player().state().duration) {
        next(); // MPRIS: a seek past the end acts as Next
        return;
    }
    seekTo(std::max(target, milliseconds(0)));
}

void MprisService::setPosition(const QString& trackPath, qlonglong positionMicros) {
    // A request about a track that is no longer current, or outside it, is ignored.
    if (!canSeek() || trackPath != mpris::trackPath(m_handler.currentMedia()) ||
        positionMicros < 0) {
        return;
    }
    const milliseconds target = fromMicros(positionMicros);
    // Unlike in seek, nothing is clamped; a target equal to the duration is still taken.
    if (target > m_handler.player().state().duration) {
        return;
    }
    seekTo(target);
}

void MprisService::seekTo(milliseconds position) {
    async::detach(m_handler.player().seek(position), QStringLiteral("media controls seek"));
}

// Tells seeks from normal playing by predicting where the last status would have got to. From
// 10000 ms, after 2000 ms at speed 1.5, 13000 is expected: 13400 is within the allowed second,
// 15000 emits seeked with 15000000. While paused or not ready, the position is expected to stand
// still. A change of track is not reported as a seek.
void MprisService::onStatus(const PlaybackStatus& status) {
    const QString track = mpris::trackPath(m_handler.currentMedia());
    if (m_lastStatus && track == m_lastStatusTrack && m_handler.currentMedia()) {
        const PlaybackStatus& was = *m_lastStatus;
        milliseconds expected = was.position;
        if (was.playing && was.processingState == ProcessingState::ready) {
            expected += milliseconds(
                std::llround(double((status.updateTime - was.updateTime).count()) * was.speed));
        }
        if (std::chrono::abs(status.position - expected) > kSeekJump) {
            Q_EMIT seeked(
                std::chrono::duration_cast<std::chrono::microseconds>(status.position).count());
        }
    }
    // Stored after the comparison, which needs the old values, and on each call, so small drifts
    // do not add up.
    m_lastStatus = status;
    m_lastStatusTrack = track;
    announceChanges();
}

// Position is left out because it moves all the time: clients follow it from the rate and Seeked.
// The keys must match the adaptor's property names.
QVariantMap MprisService::playerProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Rate"), rate()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

void MprisService::announceChanges() {
    if (m_busName.isEmpty()) {
        return;
    }
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // After a rate change from 1.0 to 1.5 alone, the map holds just Rate.
        if (m_announced.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    m_announced = now;
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The empty list is for properties that changed without their value being sent; here the
    // values go along.
    signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
    m_bus.send(signal);
}
