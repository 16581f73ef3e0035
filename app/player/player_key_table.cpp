/*
 * A pure lookup from a key press to a player action: the modifier test comes before the switch, so
 * a bound key pressed with Ctrl gives None whatever the key is.
 */
#include "app/player/player_key_table.h"

#include <Qt>

PlayerKeyTable::Action PlayerKeyTable::actionFor(int key, int modifiers, bool fullscreen) {
    // Shift and the keypad flag are not in this mask, so Shift+F and Enter on the keypad still
    // act.
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return Action::None;
    }
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_MediaTogglePlayPause:
        return Action::PlayPause;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return Action::ShowControls;
    case Qt::Key_Left:
        return Action::SeekBack;
    case Qt::Key_Right:
        return Action::SeekForward;
    case Qt::Key_MediaNext:
    case Qt::Key_N:
        return Action::Next;
    case Qt::Key_MediaPrevious:
    case Qt::Key_P:
        return Action::Previous;
    case Qt::Key_F:
        return Action::ToggleFullscreen;
    case Qt::Key_Escape:
        return fullscreen ? Action::ToggleFullscreen : Action::None;
    case Qt::Key_M:
        return Action::ToggleMute;
    default:
        return Action::None;
    }
}
