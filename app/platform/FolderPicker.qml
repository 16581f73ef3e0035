pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs

// The folder picker that PickerHost makes for QuickPickers: the platform's folder dialog with no
// options. Its answer is read in C++ (selectedFolder, once accepted).
FolderDialog {
    objectName: "folderPicker"
}
