/*
 * Picture state lives in members that the bound properties reread on changed(). Adjustments and
 * the audio delay also go to libmpv through send(), the aspect goes to PlayerPrefs, and rotation
 * and mirror stay here for the view. The requests are detached, so the members show what was asked
 * for whether or not libmpv took it.
 */
#include "app/player/player_picture.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/platform/abstract_media_player.h"
#include "app/platform/mpv_backend.h"
#include "app/platform/mpv_names.h"
#include "app/player/player_prefs.h"
#include "app/player/player_requests.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed by Adjustment, as m_adjustments is, so the order must match that enum; a swap would send
// one slider's value to another property.
constexpr std::array<const char*, 3> kAdjustmentProperties{mpv_names::property::brightness,
                                                           mpv_names::property::contrast,
                                                           mpv_names::property::saturation};

// A number with the given decimals, with no minus sign when it rounds to zero.
QString fixed(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // A tiny negative such as -0.001 prints as "-0.00"; without sign and zeros only the point is
    // left, so the sign goes. "-0.10" leaves ".1" and keeps it. The test needs at least one
    // decimal, since "-0" has no point.
    if (text.startsWith(QLatin1Char('-')) &&
        text.mid(1).remove(QLatin1Char('0')) == QStringLiteral(".")) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace

PlayerPicture::PlayerPicture(AbstractMediaPlayer& player, QObject* parent)
    : QObject(parent), m_player(player) {}

// Reads the static member, not the store, so a stored mode shows only if PlayerPrefs::load() has
// run before.
void PlayerPicture::loadAspect() {
    m_aspect = VideoLayout::aspectAt(PlayerPrefs::aspect);
    Q_EMIT changed();
}

void PlayerPicture::cycleAspect() {
    m_aspect = VideoLayout::next(m_aspect);
    Q_EMIT changed();
    // Must be set before save(), which writes out whatever the static members hold.
    PlayerPrefs::aspect = VideoLayout::indexOf(m_aspect);
    player_requests::fireAndForget(PlayerPrefs::save(), "player prefs save");
}

QString PlayerPicture::rotationLabel() const {
    return QString::number(m_rotation * 90) + QChar(0x00B0);
}

void PlayerPicture::rotate() {
    m_rotation = (m_rotation + 1) % 4;
    Q_EMIT changed();
}

void PlayerPicture::setMirror(bool on) {
    if (m_mirror == on) {
        return;
    }
    m_mirror = on;
    Q_EMIT changed();
}

void PlayerPicture::resetOrientation() {
    if (m_rotation == 0 && !m_mirror) {
        return;
    }
    m_rotation = 0;
    m_mirror = false;
    Q_EMIT changed();
}

void PlayerPicture::setAdjustment(int which, double value) {
    // NaN and infinity are turned away here because std::lround has no defined result for them.
    if (which < Brightness || which > Saturation || !std::isfinite(value)) {
        return;
    }
    // Halves round away from zero, then the range applies: -15.5 gives -16, 130 gives 100.
    const int whole = static_cast<int>(std::clamp<long>(std::lround(value), -100, 100));
    m_adjustments.at(static_cast<std::size_t>(which)) = whole;
    Q_EMIT changed();
    send(kAdjustmentProperties.at(static_cast<std::size_t>(which)), QString::number(whole));
}

QString PlayerPicture::adjustmentTitle(int which) const {
    const AppStrings& strings = AppStrings::current();
    QString name;
    switch (which) {
    case Brightness:
        name = strings.pictureBrightness();
        break;
    case Contrast:
        name = strings.pictureContrast();
        break;
    case Saturation:
        name = strings.pictureSaturation();
        break;
    default:
        return QString();
    }
    return name + QStringLiteral("  ") +
           QString::number(m_adjustments.at(static_cast<std::size_t>(which)));
}

QStringList PlayerPicture::adjustmentTitles() const {
    return {adjustmentTitle(Brightness), adjustmentTitle(Contrast), adjustmentTitle(Saturation)};
}

QString PlayerPicture::audioDelayLabel() const {
    return AppStrings::current().audioDelay(fixed(m_audioDelay, 1));
}

// The sum has no limit. Three steps later from 0 may hold 0.30000000000000004, which is shown as
// "0.3" and sent as "0.30".
void PlayerPicture::nudgeAudioDelay(bool later) {
    // Held as the plain sum of the steps; only the texts round it.
    m_audioDelay += later ? kDelayStep : -kDelayStep;
    Q_EMIT changed();
    send(mpv_names::property::audioDelay, delayText(m_audioDelay));
}

QString PlayerPicture::delayText(double seconds) {
    return fixed(seconds, 2);
}

QCoro::Task<void> PlayerPicture::stepFrame(bool forward) {
    MpvBackend* mpv = m_player.mpv();
    if (mpv == nullptr) {
        co_return;
    }
    try {
        const QStringList args{QString::fromLatin1(forward ? mpv_names::command::frameStep
                                                           : mpv_names::command::frameBackStep)};
        co_await mpv->command(args);
    } catch (const std::exception&) {
        // No frame to step to (a stream, the first frame); the picture stays.
    }
}

void PlayerPicture::step(bool forward) {
    async::detach(stepFrame(forward), QStringLiteral("player frame step"));
}

// Sends every value even when it is 0 already, and emits changed() once, after all members are
// set. The aspect is left alone, being a stored setting.
void PlayerPicture::reset() {
    for (std::size_t i = 0; i < m_adjustments.size(); ++i) {
        m_adjustments.at(i) = 0;
        send(kAdjustmentProperties.at(i), QStringLiteral("0"));
    }
    m_audioDelay -= m_audioDelay;
    send(mpv_names::property::audioDelay, delayText(m_audioDelay));
    m_rotation = 0;
    m_mirror = false;
    Q_EMIT changed();
}

void PlayerPicture::send(const char* property, const QString& value) {
    async::detach(player_requests::mpvSet(m_player, QString::fromLatin1(property), value),
                  QStringLiteral("player picture"));
}
