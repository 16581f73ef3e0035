import QtQuick
import QtQuick.Controls
import Vexalune

// The window's root as the program has it (backdrop, page stack, pages and popups host). Under
// the pages the benchmark opens lies a stand-in for the home's Folders tab (a title and folder
// rows), so the text and icons the program has drawn before any page is opened are drawn here
// too. pushBareList pushes the floor: a plain ListView of the same rows through the same stack.
Item {
    id: root
    width: 1280
    height: 800

    // The names of the folders the stand-in lists.
    property var folderNames: []

    function pushBareList(rows) {
        navigator.push(bareList, { rows: rows });
    }

    Component {
        id: bareList
        Rectangle {
            property var rows: null
            color: "black"
            ListView {
                objectName: "bareList"
                anchors.fill: parent
                model: parent.rows
                delegate: Text {
                    required property string display
                    width: ListView.view.width
                    height: 28
                    text: display
                    color: "white"
                }
            }
        }
    }

    Item {
        id: frame
        anchors.fill: parent
        GlassBackground {
            anchors.fill: parent
            StackView {
                id: navigator
                objectName: "navigator"
                anchors.fill: parent
                initialItem: Column {
                    Text {
                        text: "Folders"
                        font.pixelSize: 22
                        color: AppTheme.onSurface
                    }
                    Repeater {
                        model: root.folderNames
                        delegate: LibraryRow {
                            required property string modelData
                            width: root.width
                            title: modelData
                            subtitle: "25 videos"
                        }
                    }
                }
            }
        }
    }

    NavigatorHost {
        stack: navigator
    }

    GlassPopupHost {
        anchors.fill: parent
        scene: frame
    }
}
