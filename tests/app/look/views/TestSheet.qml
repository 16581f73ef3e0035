import QtQuick

Item {
    objectName: "testSheetBody"
    signal done(var value)
    property int rows: 40
    implicitWidth: 640
    implicitHeight: rows * 50
    Rectangle {
        objectName: "firstRow"
        width: parent.width; height: 50
        color: "transparent"
        TapHandler { onTapped: parent.parent.done("first") }
    }
}
