import QtQuick

Item {
    objectName: "testSheetBody"
    signal done(var value)
    property int rows: 40
    // The first row's height; a tall one lies under anything shown over the sheet.
    property int firstRowHeight: 50
    implicitWidth: 640
    implicitHeight: rows * 50
    Rectangle {
        objectName: "firstRow"
        width: parent.width; height: parent.firstRowHeight
        color: "transparent"
        TapHandler { onTapped: parent.parent.done("first") }
    }
}
