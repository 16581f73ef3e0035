pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The player menu in its sheet. Which rows show, their texts and what the rows acting in place
// do are PlayerMenu's; a row that leads elsewhere closes the sheet with its row, and the screen
// acts on it once the menu has gone.
Item {
    id: sheet
    objectName: "playerMenu"

    required property PlayerScreenState screen
    required property PlayerMenu menu

    signal done(var value)

    function shows(row) {
        return sheet.menu.rows.indexOf(row) >= 0;
    }
    // A row that leads elsewhere: its sheet or action starts while the menu slides away.
    function leave(row) {
        sheet.menu.choose(row);
        sheet.done(row);
    }

    implicitHeight: column.implicitHeight + 24

    Connections {
        target: sheet.screen
        function onSheetsClosing() { sheet.done(undefined) }
    }

    Flickable {
        id: list
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: list.width

            PlayerSheetRow {
                objectName: "menuAspect"
                visible: sheet.shows(PlayerMenu.AspectRatio)
                symbol: "aspect_ratio"
                text: sheet.menu.title(PlayerMenu.AspectRatio)
                trailing: sheet.menu.aspectLabel
                onClicked: sheet.menu.cycleAspect()
            }
            PlayerSheetRow {
                objectName: "menuRepeat"
                visible: sheet.shows(PlayerMenu.Repeat)
                symbol: "repeat"
                text: sheet.menu.title(PlayerMenu.Repeat)
                trailing: sheet.menu.repeatLabel
                onClicked: sheet.menu.cycleRepeat()
            }
            PlayerSheetRow {
                objectName: "menuSleep"
                visible: sheet.shows(PlayerMenu.SleepTimer)
                symbol: "bedtime"
                text: sheet.menu.title(PlayerMenu.SleepTimer)
                trailing: sheet.menu.sleepLabel
                onClicked: sheet.menu.openSleepSheet()
            }
            Column {
                visible: sheet.shows(PlayerMenu.VolumeBoost)
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                Text {
                    objectName: "menuVolumeTitle"
                    text: sheet.menu.volumeTitle
                    color: "white"
                    topPadding: 8
                }
                Slider {
                    objectName: "menuVolume"
                    width: parent.width - 32
                    from: 100
                    to: 200
                    stepSize: 10
                    snapMode: Slider.SnapAlways
                    focusPolicy: Qt.NoFocus
                    value: sheet.menu.volume
                    onMoved: sheet.menu.setVolume(value)
                }
            }
            Column {
                objectName: "menuEqualizer"
                visible: sheet.shows(PlayerMenu.Equalizer)
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                bottomPadding: 8
                spacing: 8
                Text {
                    text: sheet.menu.title(PlayerMenu.Equalizer)
                    color: "white"
                    font.weight: Font.Medium
                    topPadding: 8
                }
                Flow {
                    width: parent.width - 32
                    spacing: 8
                    Repeater {
                        model: sheet.menu.equaliser.chipLabels
                        delegate: Button {
                            id: chip
                            required property int index
                            required property string modelData
                            objectName: "eqChip" + index
                            text: modelData
                            checkable: false
                            focusPolicy: Qt.NoFocus
                            readonly property bool selected: sheet.menu.equaliser.selectedChip === index
                            contentItem: Text {
                                text: chip.text
                                color: chip.selected ? AppTheme.darkScheme.onSecondaryContainer : "white"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                implicitHeight: 32
                                radius: 8
                                color: chip.selected ? AppTheme.darkScheme.secondaryContainer : "transparent"
                                border.width: chip.selected ? 0 : 1
                                border.color: Qt.rgba(1, 1, 1, 0.3)
                            }
                            onClicked: sheet.menu.equaliser.chooseChip(index)
                        }
                    }
                }
                EqBands {
                    objectName: "eqBands"
                    visible: sheet.menu.equaliser.custom
                    width: parent.width - 32
                    gains: sheet.menu.equaliser.gains
                    onFinished: sheet.menu.equaliser.bandsChanged()
                }
                Text {
                    objectName: "eqFailed"
                    visible: sheet.menu.equaliser.failed
                    width: parent.width - 32
                    text: AppStrings.equalizerUnavailable
                    color: AppTheme.darkScheme.error
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
            PlayerSheetRow {
                objectName: "menuShuffle"
                visible: sheet.shows(PlayerMenu.Shuffle)
                symbol: "shuffle"
                text: sheet.menu.title(PlayerMenu.Shuffle)
                onClicked: sheet.menu.setShuffled(!sheet.menu.shuffled)
                Switch {
                    checked: sheet.menu.shuffled
                    focusPolicy: Qt.NoFocus
                    onToggled: sheet.menu.setShuffled(checked)
                }
            }
            PlayerSheetRow {
                objectName: "menuQueue"
                visible: sheet.shows(PlayerMenu.Queue)
                symbol: "queue_music"
                text: sheet.menu.title(PlayerMenu.Queue)
                trailing: sheet.menu.queueLabel
                onClicked: sheet.leave(PlayerMenu.Queue)
            }
            PlayerSheetRow {
                objectName: "menuAudioTrack"
                visible: sheet.shows(PlayerMenu.AudioTrack)
                symbol: "audiotrack"
                text: sheet.menu.title(PlayerMenu.AudioTrack)
                onClicked: sheet.leave(PlayerMenu.AudioTrack)
            }
            PlayerSheetRow {
                objectName: "menuBackground"
                visible: sheet.shows(PlayerMenu.Background)
                symbol: "headphones"
                text: sheet.menu.title(PlayerMenu.Background)
                subtitle: AppStrings.keepPlayingInBackgroundHint
                onClicked: sheet.menu.setBackground(!sheet.menu.background)
                Switch {
                    checked: sheet.menu.background
                    focusPolicy: Qt.NoFocus
                    onToggled: sheet.menu.setBackground(checked)
                }
            }
            PlayerSheetRow {
                visible: sheet.shows(PlayerMenu.PictureInPicture)
                symbol: "picture_in_picture"
                text: sheet.menu.title(PlayerMenu.PictureInPicture)
                onClicked: sheet.leave(PlayerMenu.PictureInPicture)
            }
            PlayerSheetRow {
                objectName: "menuPicture"
                visible: sheet.shows(PlayerMenu.PictureAndSync)
                symbol: "tune"
                text: sheet.menu.title(PlayerMenu.PictureAndSync)
                onClicked: sheet.leave(PlayerMenu.PictureAndSync)
            }
            PlayerSheetRow {
                objectName: "menuBookmarks"
                visible: sheet.shows(PlayerMenu.Bookmarks)
                symbol: "bookmarks"
                text: sheet.menu.title(PlayerMenu.Bookmarks)
                onClicked: sheet.leave(PlayerMenu.Bookmarks)
            }
            PlayerSheetRow {
                visible: sheet.shows(PlayerMenu.FindSubtitles)
                symbol: "travel_explore"
                text: sheet.menu.title(PlayerMenu.FindSubtitles)
                onClicked: sheet.leave(PlayerMenu.FindSubtitles)
            }
            PlayerSheetRow {
                visible: sheet.shows(PlayerMenu.ChooseSubtitle)
                symbol: "subtitles"
                text: sheet.menu.title(PlayerMenu.ChooseSubtitle)
                onClicked: sheet.leave(PlayerMenu.ChooseSubtitle)
            }
            PlayerSheetRow {
                visible: sheet.shows(PlayerMenu.Screenshot)
                symbol: "photo_camera"
                text: sheet.menu.title(PlayerMenu.Screenshot)
                onClicked: sheet.leave(PlayerMenu.Screenshot)
            }
            PlayerSheetRow {
                visible: sheet.shows(PlayerMenu.SaveClip)
                symbol: "content_cut"
                text: sheet.menu.title(PlayerMenu.SaveClip)
                onClicked: sheet.leave(PlayerMenu.SaveClip)
            }
            PlayerSheetRow {
                objectName: "menuCast"
                visible: sheet.shows(PlayerMenu.Cast)
                symbol: "cast"
                text: sheet.menu.title(PlayerMenu.Cast)
                onClicked: sheet.leave(PlayerMenu.Cast)
            }
            PlayerSheetRow {
                objectName: "menuOpenWith"
                visible: sheet.shows(PlayerMenu.OpenWith)
                symbol: "open_in_new"
                text: sheet.menu.title(PlayerMenu.OpenWith)
                onClicked: sheet.leave(PlayerMenu.OpenWith)
            }
        }
    }
}
