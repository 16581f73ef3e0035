/*
 * Hands D-Bus property reads, writes and method calls on to the service, and passes the service's
 * seeked signal out as Seeked. Nothing is cached or checked here: ranges, missing items and stale
 * track ids are dealt with in MprisService, so a new rule belongs there.
 */
#include "app/player/mpris_player_adaptor.h"

#include "app/player/mpris_service.h"

// The service is both parent and target: Qt finds adaptors among the children of the exported
// object, and the parent deletes them.
MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {
    // Signal to signal: the adaptor's own Seeked is what goes out on the bus.
    connect(service, &MprisService::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const {
    return m_service->playbackStatus();
}
double MprisPlayerAdaptor::rate() const {
    return m_service->rate();
}
void MprisPlayerAdaptor::setRate(double rate) {
    m_service->setRate(rate);
}
QVariantMap MprisPlayerAdaptor::metadata() const {
    return m_service->metadata();
}
double MprisPlayerAdaptor::volume() const {
    return m_service->volume();
}
void MprisPlayerAdaptor::setVolume(double volume) {
    m_service->setVolume(volume);
}
qlonglong MprisPlayerAdaptor::position() const {
    return m_service->position();
}
// The service's setRate clamps to this same limit.
double MprisPlayerAdaptor::minimumRate() const {
    return MprisService::kMinimumRate;
}
double MprisPlayerAdaptor::maximumRate() const {
    return MprisService::kMaximumRate;
}
bool MprisPlayerAdaptor::canGoNext() const {
    return m_service->canGoNext();
}
bool MprisPlayerAdaptor::canGoPrevious() const {
    return m_service->canGoPrevious();
}
bool MprisPlayerAdaptor::canPlay() const {
    return m_service->canPlay();
}
bool MprisPlayerAdaptor::canPause() const {
    return m_service->canPause();
}
bool MprisPlayerAdaptor::canSeek() const {
    return m_service->canSeek();
}

void MprisPlayerAdaptor::Next() {
    m_service->next();
}
void MprisPlayerAdaptor::Previous() {
    m_service->previous();
}
void MprisPlayerAdaptor::Pause() {
    m_service->pause();
}
void MprisPlayerAdaptor::PlayPause() {
    m_service->playPause();
}
void MprisPlayerAdaptor::Stop() {
    m_service->stop();
}
void MprisPlayerAdaptor::Play() {
    m_service->play();
}
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    m_service->seek(Offset);
}
// The object path is unwrapped to its text, which the service compares with the current track's.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    m_service->setPosition(TrackId.path(), Position);
}
