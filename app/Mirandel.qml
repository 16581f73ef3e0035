pragma ComponentBehavior: Bound
import QtQuick

Rectangle {
    color: "#101014"
}
