import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The window's root as the program has it (backdrop, page stack, popup host), with a home of two
// sections: a stand-in for the video section (text and icons, so the process's first font set-up
// is not counted) and the real "Me" section, shown by `section` as the section bar does.
Item {
    id: root
    width: 1280
    height: 800

    property int section: 0

    Item {
        id: frame
        anchors.fill: parent
        GlassBackground {
            anchors.fill: parent
            StackView {
                id: navigator
                objectName: "navigator"
                anchors.fill: parent
                initialItem: StackLayout {
                    currentIndex: root.section
                    Column {
                        Repeater {
                            model: 12
                            delegate: Row {
                                required property int index
                                spacing: 12
                                AppIcon { name: "folder"; color: AppTheme.onSurface }
                                Text { text: "Folder " + parent.index; color: AppTheme.onSurface }
                            }
                        }
                    }
                    MeTab {
                        videoCount: 1200
                        totalBytes: 123456789012
                        playlistCount: 7
                        favoriteCount: 42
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
