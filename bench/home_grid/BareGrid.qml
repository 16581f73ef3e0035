import QtQuick

// The floor of the home grid: a bare GridView of the same cells and count where the home screen
// has its grid, one plain Image per cell over the same picture source.
Item {
    width: 1280
    height: 800

    GridView {
        id: grid
        objectName: "bareGrid"
        property int videos: 0
        property real columnGap: 0
        property real rowGap: 0

        model: videos
        delegate: Image {
            required property int index
            width: grid.cellWidth - grid.columnGap
            height: grid.cellHeight - grid.rowGap
            source: "image://bare/" + index
            asynchronous: true
            cache: false
            fillMode: Image.PreserveAspectCrop
        }
    }
}
