/*
 * Links the screen to the brightness and volume services. start() launches an asynchronous
 * brightness read and registers a volume listener; both answers are checked against m_alive and
 * m_closed before a hook runs. Brightness also passes through setDim(), which holds the layer's
 * opacity, while volume is only handed on.
 */
#include "app/player/screen_levels.h"

#include "app/async/detach.h"
#include "app/platform/screen_brightness.h"
#include "app/player/player_screen_services.h"

#include <exception>
#include <optional>

ScreenLevels::ScreenLevels(const PlayerScreenServices& services, Hooks hooks, QObject* parent)
    : QObject(parent), m_services(services), m_hooks(std::move(hooks)) {}

ScreenLevels::~ScreenLevels() {
    // A listener left running would call into a destroyed object.
    stopVolume();
}

void ScreenLevels::start() {
    // The coroutine takes self and the token as parameters because these are copied into its
    // frame; captures would be lost with the temporary lambda.
    async::detach(
        [](ScreenLevels* self, async::AliveToken alive) -> QCoro::Task<void> {
            std::optional<double> brightness;
            try {
                brightness = co_await self->m_services.screenBrightness();
            } catch (const std::exception&) {
                co_return;
            }
            // The token is tested first: m_closed can be read only while the object still exists.
            if (brightness && alive.alive() && !self->m_closed) {
                self->setDim(*brightness);
                self->m_hooks.brightnessRead(*brightness);
            }
        }(this, m_alive.token()),
        QStringLiteral("player brightness"));
    // Each system volume becomes the gestures' start value; nothing is redrawn for it.
    m_stopVolume = m_services.watchSystemVolume([alive = m_alive.token(), this](double value) {
        if (alive.alive() && !m_closed) {
            m_hooks.volumeChanged(value);
        }
    });
}

void ScreenLevels::setBrightness(double value) {
    m_services.setScreenBrightness(value);
    setDim(value);
}

void ScreenLevels::setVolume(double value) {
    m_services.setSystemVolume(value);
}

void ScreenLevels::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    stopVolume();
    m_services.resetScreenBrightness();
}

void ScreenLevels::stopVolume() {
    if (m_stopVolume) {
        // The member is emptied before the call, so a nested stopVolume() finds nothing to stop a
        // second time.
        std::function<void()> stop = std::move(m_stopVolume);
        m_stopVolume = nullptr;
        stop();
    }
}

void ScreenLevels::setDim(double brightness) {
    const double dim = ScreenBrightness::dimFor(brightness);
    if (dim != m_dimOpacity) {
        m_dimOpacity = dim;
        Q_EMIT dimChanged();
    }
}
