pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The Wi-Fi transfer page: a progress ring while starting, then the view its state names
// (unsupported, stopped, offline with "Try again", or the address to open in a browser with
// "Copy link" and the files received, newest first). Its result tells the network tab whether
// files arrived. Back button and Escape close it.
Rectangle {
    id: page

    property var result: screen.receivedAny
    readonly property WifiTransferScreenState screenState: screen

    color: AppTheme.background

    WifiTransferScreenState { id: screen }

    ToolButton {
        id: back
        objectName: "wifiTransferBack"
        x: 8
        y: 8
        contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
        ToolTip.visible: hovered
        ToolTip.text: AppStrings.back
        onClicked: Navigator.pop()
    }

    Text {
        anchors.left: back.right
        anchors.leftMargin: 12
        anchors.verticalCenter: back.verticalCenter
        text: AppStrings.wifiTransferTitle
        color: AppTheme.onSurface
        font.pixelSize: 22
    }

    Item {
        id: body
        anchors.top: back.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: screen.view === "busy"
            visible: running
        }

        EmptyState {
            objectName: "wifiTransferUnsupported"
            anchors.fill: parent
            visible: screen.view === "unsupported"
            icon: "phonelink_off"
            title: AppStrings.wifiTransferUnsupported
        }

        EmptyState {
            objectName: "wifiTransferStopped"
            anchors.fill: parent
            visible: screen.view === "stopped"
            icon: "gpp_maybe"
            title: AppStrings.wifiTransferStoppedTitle
            message: AppStrings.wifiTransferStoppedMessage
            actionLabel: AppStrings.tryAgain
            action: () => screen.tryAgain()
        }

        EmptyState {
            objectName: "wifiTransferOffline"
            anchors.fill: parent
            visible: screen.view === "offline"
            icon: "wifi_off"
            title: AppStrings.wifiTransferOfflineTitle
            message: AppStrings.wifiTransferOfflineMessage
            actionLabel: AppStrings.tryAgain
            action: () => screen.tryAgain()
        }

        Flickable {
            objectName: "wifiTransferRunning"
            anchors.fill: parent
            visible: screen.view === "running"
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollIndicator.vertical: ScrollIndicator {}

            Column {
                id: column
                width: Math.min(parent.width - 48, 560)
                x: (parent.width - width) / 2
                y: 24
                spacing: 16

                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "computer"
                    size: 72
                    color: AppTheme.primary
                }

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: AppStrings.wifiTransferOpenBrowser
                    color: AppTheme.onSurface
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                }

                TextEdit {
                    objectName: "wifiTransferAddress"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.address
                    readOnly: true
                    selectByMouse: true
                    color: AppTheme.onSurface
                    selectionColor: AppTheme.primary
                    selectedTextColor: AppTheme.onPrimary
                    font.pixelSize: 26
                    font.weight: Font.Bold
                    wrapMode: TextEdit.WrapAnywhere
                }

                Button {
                    id: copyButton
                    objectName: "wifiTransferCopy"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppStrings.wifiTransferCopyLink
                    contentItem: Row {
                        spacing: 8
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "content_copy"
                            size: 18
                            color: copyButton.contentColor
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: copyButton.text
                            font: copyButton.font
                            color: copyButton.contentColor
                        }
                    }
                    onClicked: screen.copyLink()
                }

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: AppStrings.wifiTransferKeepOpen
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }

                Rectangle {
                    width: parent.width
                    height: 1
                    visible: screen.receivedAny
                    color: AppTheme.outlineVariant
                }

                Text {
                    objectName: "wifiTransferReceivedHeading"
                    visible: screen.receivedAny
                    text: AppStrings.wifiTransferReceived(screen.received.length)
                    color: AppTheme.onSurface
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }

                Repeater {
                    model: screen.received

                    delegate: Item {
                        id: row
                        required property var modelData
                        width: column.width
                        height: 52

                        AppIcon {
                            id: check
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            name: "check_circle"
                            color: AppTheme.primary
                        }
                        Column {
                            anchors.left: check.right
                            anchors.leftMargin: 16
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                width: parent.width
                                text: row.modelData.name
                                color: AppTheme.onSurface
                                font.pixelSize: 15
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                            }
                            Text {
                                text: row.modelData.size
                                color: AppTheme.onSurfaceVariant
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
