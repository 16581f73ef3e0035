pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// Pulsing placeholders in the shape of the video list (`listLayout`) or grid while the library
// loads: always eight, never scrollable.
Item {
    id: root

    property bool listLayout: false
    readonly property int columns: LibrarySkeletonLayout.columns(root.width - 2 * padding)
    readonly property size cell: LibrarySkeletonLayout.cellSize(root.width - 2 * padding)
    readonly property real padding: 12
    readonly property alias pulsing: skeleton.pulsing

    clip: true

    Skeleton {
        id: skeleton
        anchors.fill: parent

        Column {
            visible: root.listLayout
            x: root.padding
            y: root.padding
            width: root.width - 2 * root.padding
            spacing: 12
            Repeater {
                model: root.listLayout ? LibrarySkeletonLayout.placeholders : 0
                delegate: Row {
                    width: parent.width
                    spacing: 12
                    SkeletonBone { width: 128; height: 72 }
                    Column {
                        width: parent.width - 128 - 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        SkeletonBone { width: parent.width; height: 12 }
                        SkeletonBone { width: 90; height: 10 }
                    }
                }
            }
        }

        Grid {
            id: grid
            objectName: "skeletonGrid"
            visible: !root.listLayout
            x: root.padding
            y: root.padding
            columns: root.columns
            rowSpacing: LibrarySkeletonLayout.rowSpacing
            columnSpacing: LibrarySkeletonLayout.columnSpacing
            Repeater {
                model: root.listLayout ? 0 : LibrarySkeletonLayout.placeholders
                delegate: Column {
                    width: root.cell.width
                    height: root.cell.height
                    spacing: 10
                    SkeletonBone { width: parent.width; height: parent.width * 9 / 16 }
                    SkeletonBone { width: Math.min(110, parent.width); height: 11 }
                }
            }
        }
    }
}
