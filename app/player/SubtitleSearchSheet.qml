pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The online subtitle search: the query field, the language and the search button, a thin
// progress bar while busy, the error or "No subtitles found", and the hits, most downloaded
// first; choosing one downloads it and closes the sheet with the file. All of it is
// SubtitleSearchState's.
Item {
    id: sheet
    objectName: "subtitleSearchSheet"

    property string query
    signal done(var value)

    implicitWidth: 640
    implicitHeight: 16 + searchRow.implicitHeight + 12 + 4
                    + (message.visible ? message.implicitHeight + 32 : 0) + hits.contentHeight + 24

    SubtitleSearchState {
        id: search
        query: sheet.query
        onFinished: (file) => sheet.done(file)
        Component.onCompleted: search.start()
        Component.onDestruction: search.close()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.bottomMargin: 24
        spacing: 0

        RowLayout {
            id: searchRow
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            spacing: 8

            TextField {
                id: field
                objectName: "subtitleQuery"
                Layout.fillWidth: true
                text: sheet.query
                placeholderText: AppStrings.subtitleSearchHint
                color: "white"
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
                selectionColor: AppTheme.darkScheme.primary
                selectedTextColor: AppTheme.darkScheme.onPrimary
                font.pixelSize: 15
                leftPadding: 12
                rightPadding: 12
                background: Rectangle {
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.08)
                    border.width: 1
                    border.color: field.activeFocus ? AppTheme.darkScheme.primary
                                                    : Qt.rgba(1, 1, 1, 0.16)
                }
                inputMethodHints: Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeySearch
                onTextEdited: search.query = field.text
                onAccepted: search.search()
            }
            ComboBox {
                id: languages
                objectName: "subtitleLanguage"
                implicitWidth: 150
                implicitHeight: field.implicitHeight
                focusPolicy: Qt.NoFocus
                model: search.languages
                textRole: "name"
                valueRole: "code"
                currentIndex: search.languageIndex
                onActivated: (index) => search.chooseLanguage(index)
                indicator: AppIcon {
                    x: languages.width - width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow_drop_down"
                    size: 24
                    color: "white"
                }
                contentItem: Text {
                    leftPadding: 12
                    rightPadding: 32
                    text: languages.displayText
                    color: "white"
                    font.pixelSize: 15
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.16)
                }
                delegate: ItemDelegate {
                    id: choice
                    required property var modelData
                    required property int index
                    width: ListView.view ? ListView.view.width : implicitWidth
                    highlighted: languages.highlightedIndex === index
                    contentItem: Text {
                        text: choice.modelData.name
                        color: choice.index === languages.currentIndex
                               ? AppTheme.darkScheme.primary : "white"
                        font.pixelSize: 15
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        color: choice.highlighted ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                    }
                }
                popup: Popup {
                    y: languages.height + 4
                    width: languages.width
                    padding: 4
                    implicitHeight: contentItem.implicitHeight + 8
                    contentItem: ListView {
                        clip: true
                        implicitHeight: contentHeight
                        model: languages.popup.visible ? languages.delegateModel : null
                        currentIndex: languages.highlightedIndex
                    }
                    background: Rectangle {
                        radius: 8
                        color: "#2C2C2E"
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.16)
                    }
                }
            }
            ToolButton {
                objectName: "subtitleSearchButton"
                focusPolicy: Qt.NoFocus
                enabled: !search.busy
                contentItem: AppIcon {
                    name: "search"
                    size: 24
                    color: parent.enabled ? "white" : Qt.rgba(1, 1, 1, 0.24)
                }
                Accessible.name: AppStrings.searchTooltip
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.searchTooltip
                ToolTip.delay: 500
                onClicked: search.search()
            }
        }

        // Its place stays when not busy.
        Item {
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: 4
            // An indeterminate bar: a segment running along a faint track.
            Rectangle {
                objectName: "subtitleSearchProgress"
                anchors.fill: parent
                visible: search.busy
                color: Qt.rgba(1, 1, 1, 0.12)
                clip: true
                Rectangle {
                    id: runner
                    width: parent.width / 3
                    height: parent.height
                    color: AppTheme.darkScheme.primary
                    NumberAnimation on x {
                        running: search.busy
                        loops: Animation.Infinite
                        from: -runner.width
                        to: runner.parent.width
                        duration: 1200
                    }
                }
            }
        }

        Text {
            id: message
            objectName: "subtitleSearchMessage"
            Layout.fillWidth: true
            Layout.margins: 16
            visible: search.hasError || search.noResultsShown
            text: search.hasError ? search.errorText : AppStrings.noSubtitlesFound
            color: search.hasError ? AppTheme.darkScheme.error : Qt.rgba(1, 1, 1, 0.7)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        ListView {
            id: hits
            objectName: "subtitleHits"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: search.results
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: hit
                required property var modelData
                required property int index
                objectName: "subtitleHit_" + index
                width: ListView.view.width
                focusPolicy: Qt.NoFocus
                enabled: !search.busy
                leftPadding: 20
                rightPadding: 20
                onClicked: search.choose(hit.index)
                contentItem: Column {
                    spacing: 2
                    Text {
                        width: parent.width
                        text: hit.modelData.name
                        color: hit.enabled ? "white" : Qt.rgba(1, 1, 1, 0.38)
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        text: hit.modelData.downloads
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 12
                    }
                }
                background: Rectangle {
                    color: hit.down ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                }
            }
        }
    }
}
