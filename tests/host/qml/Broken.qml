import QtQuick

Rectangle {
    color: undefinedName.value +
}
