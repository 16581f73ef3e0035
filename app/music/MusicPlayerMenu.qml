pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The music player's menu: the volume boost slider (100 to 200 in steps of 10, applied on every
// move, the menu stays open), then the entries that close the menu and leave the action to the
// screen: the look, the crossfade, adding the song to a playlist (library songs), casting,
// opening the song in another program, and stopping music. Answers the entry's name.
Item {
    id: menu
    objectName: "musicPlayerMenu"

    required property MusicPlayerScreenState screen
    // The working copy of the controller's volume, taken when the menu opens.
    required property real volume
    required property bool librarySong

    signal done(var value)

    implicitHeight: column.implicitHeight + 24

    Connections {
        target: menu.screen
        function onSheetsClosing() { menu.done(undefined) }
    }

    Column {
        id: column
        y: 12
        width: parent.width

        PlayerSheetRow {
            objectName: "volumeBoost"
            symbol: "volume_up"
            text: menu.screen.volumeTitle(menu.volume)
            hoverEnabled: false
        }
        Slider {
            id: volumeSlider
            objectName: "volumeSlider"
            x: 56
            width: parent.width - 76
            from: 100
            to: 200
            stepSize: 10
            snapMode: Slider.SnapAlways
            focusPolicy: Qt.NoFocus
            value: menu.volume
            onMoved: {
                menu.volume = value;
                menu.screen.setVolume(value);
            }
        }
        PlayerSheetRow {
            objectName: "menuLook"
            symbol: "palette"
            text: AppStrings.nowPlayingLook
            subtitle: menu.screen.lookLabel(menu.screen.look)
            onClicked: menu.done("look")
        }
        PlayerSheetRow {
            objectName: "menuCrossfade"
            symbol: "tune"
            text: AppStrings.crossfadeBetweenSongs
            subtitle: menu.screen.crossfadeLabel(menu.screen.crossfade)
            onClicked: menu.done("crossfade")
        }
        PlayerSheetRow {
            objectName: "menuPlaylist"
            visible: menu.librarySong
            symbol: "playlist_add"
            text: AppStrings.addToPlaylistAction
            onClicked: menu.done("playlist")
        }
        PlayerSheetRow {
            objectName: "menuCast"
            symbol: "cast"
            text: AppStrings.castToTv
            onClicked: menu.done("cast")
        }
        PlayerSheetRow {
            objectName: "menuExternal"
            symbol: "open_in_new"
            text: AppStrings.openWithAnotherApp
            onClicked: menu.done("external")
        }
        PlayerSheetRow {
            objectName: "menuStop"
            symbol: "stop"
            text: AppStrings.stopAction
            onClicked: menu.done("stop")
        }
    }
}
