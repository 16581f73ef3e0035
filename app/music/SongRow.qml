pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// One song of a song list: the cover (with a check while selected, else an equaliser or pause
// mark on the current song), the title (in the primary colour for the current song), the heart
// of a favourite before the subtitle, and, outside a selection, the song menu's button.
// A list makes a screenful of these at once, so a row holds only what every row shows; the marks,
// the heart and the button's hover layer and tool tip are made for the rows that show them (by
// repeaters of none or one: Qt 6.4's Loader refuses to make a bound component).
Rectangle {
    id: row

    required property int index
    required property string songId
    required property string title
    required property string subtitle
    required property bool favorite
    required property bool selected
    required property bool current
    required property bool playing
    required property bool editable

    property bool selecting: false
    // The cover's picture is not asked for yet (SongCover.deferred).
    property bool coverDeferred: false

    signal tapped()
    signal longPressed()
    signal menuRequested(Item at)

    height: 64
    color: row.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                        : "transparent"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) row.longPressed();
            else row.tapped();
        }
        onPressAndHold: row.longPressed()
    }

    SongCover {
        id: cover
        x: 16
        y: 8
        width: 48
        height: 48
        songId: row.songId
        artSize: 160
        deferred: row.coverDeferred

        Repeater {
            model: row.selected || row.current ? 1 : 0
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.55)
                AppIcon {
                    anchors.centerIn: parent
                    name: row.selected ? "check" : row.playing ? "equalizer" : "pause"
                    color: "white"
                }
            }
        }
    }

    // The title over the subtitle, centred as a column would centre them.
    Text {
        id: titleText
        x: 80
        y: Math.round((row.height - height - 2 - subtitleText.height) / 2)
        width: menuButton.x - 8 - x
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: row.current ? AppTheme.primary : AppTheme.onSurface
        font.pixelSize: 16
        font.weight: row.current ? Font.DemiBold : Font.Normal
    }

    Repeater {
        model: row.favorite ? 1 : 0
        AppIcon {
            x: titleText.x
            anchors.verticalCenter: subtitleText.verticalCenter
            name: "favorite"
            size: 14
            color: AppTheme.primary
        }
    }

    Text {
        id: subtitleText
        x: titleText.x + (row.favorite ? 18 : 0)
        y: titleText.y + titleText.height + 2
        width: titleText.width - (row.favorite ? 18 : 0)
        text: row.subtitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 13
    }

    // The song menu's button, drawn as a tool button: a round layer under the mouse and the
    // "More" tool tip.
    Item {
        id: menuButton
        objectName: "songMenu:" + row.index
        visible: !row.selecting
        x: visible ? row.width - 4 - width : row.width - 4
        y: 12
        width: 40
        height: 40

        Repeater {
            model: menuMouse.containsMouse || menuMouse.pressed ? 1 : 0
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: AppTheme.onSurface
                opacity: menuMouse.pressed ? 0.12 : 0.08
                ToolTip.visible: menuMouse.containsMouse
                ToolTip.text: AppStrings.moreTooltip
            }
        }
        AppIcon {
            anchors.centerIn: parent
            name: "more_vert"
            color: AppTheme.onSurfaceVariant
        }
        MouseArea {
            id: menuMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: row.menuRequested(menuButton)
        }
    }
}
