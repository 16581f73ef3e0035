import QtQuick
import Vexalune

EmptyState {
    objectName: "empty"
    width: 400
    height: 600
    icon: "search_off"
    title: "No results"
}
