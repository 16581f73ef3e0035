/*
 * Turns the mini player's gestures into controller calls and the controller's position and
 * duration into one fraction. It keeps no playback state: progress() and fling() ask the
 * controller afresh at each call.
 */
#include "app/music/mini_player_state.h"

#include "app/async/detach.h"
#include "app/music/music_controller.h"
#include "app/shell/navigator.h"

#include <algorithm>

MiniPlayerState::Fling MiniPlayerState::flingOf(double velocity, bool hasNext) {
    // Both limits are strict, so exactly 250 either way does nothing. A left fling at -400 without
    // a next song also fails the second test and ends as None.
    if (velocity < -kFlingSpeed && hasNext) {
        return Fling::Next;
    }
    if (velocity > kFlingSpeed) {
        return Fling::Previous;
    }
    return Fling::None;
}

MiniPlayerState::MiniPlayerState(QObject* parent)
    : MiniPlayerState(MusicController::instance(), parent) {}

MiniPlayerState::MiniPlayerState(MusicController& controller, QObject* parent)
    : QObject(parent), m_controller(controller) {
    // The fraction depends on both values, so a change of either one announces it.
    connect(&controller, &MusicController::positionChanged, this,
            &MiniPlayerState::progressChanged);
    connect(&controller, &MusicController::durationChanged, this,
            &MiniPlayerState::progressChanged);
}

double MiniPlayerState::progress() const {
    const auto duration = m_controller.duration().count();
    if (duration <= 0) {
        return 0;
    }
    // A position past the duration still gives 1.
    return std::clamp(double(m_controller.position().count()) / double(duration), 0.0, 1.0);
}

void MiniPlayerState::fling(double velocity) {
    switch (flingOf(velocity, m_controller.hasNext())) {
    case Fling::Next:
        m_controller.skipNext();
        break;
    case Fling::Previous:
        m_controller.skipPrevious();
        break;
    case Fling::None:
        break;
    }
}

void MiniPlayerState::open() {
    // Without an active controller the tap opens nothing.
    if (!m_controller.active()) {
        return;
    }
    async::detach(Navigator::instance().push(QStringLiteral("MusicPlayerScreen")),
                  QStringLiteral("music player screen"));
}

void MiniPlayerState::dismiss() {
    m_controller.stop();
}
