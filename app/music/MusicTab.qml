pragma ComponentBehavior: Bound
import QtQuick

// The music section of the home screen. A placeholder until the music screens are built: it
// answers the home screen's back order with "nothing to close".
Item {
    function handleBack(): bool {
        return false;
    }
}
