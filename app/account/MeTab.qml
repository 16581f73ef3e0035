pragma ComponentBehavior: Bound
import QtQuick

// The "Me" section of the home screen. A placeholder until the account and settings screens are
// built; it takes the library's figures and the home screen's callbacks.
Item {
    property real topInset: 0
    property int videoCount: 0
    property double totalBytes: 0
    property int playlistCount: 0
    property int favoriteCount: 0
    property var openSettings: null
    property var reloadLibrary: null
}
