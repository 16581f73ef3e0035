pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs

// The file picker that PickerHost makes for QuickPickers: one existing file, no type filter. Its
// answer is read in C++ (selectedFile, once accepted).
FileDialog {
    objectName: "filePicker"
    fileMode: FileDialog.OpenFile
}
