pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs

// The file picker that PickerHost makes for QuickPickers: one existing file. QuickPickers sets its
// folder and name filters before it opens and reads its answer (selectedFile, once accepted).
FileDialog {
    objectName: "filePicker"
    fileMode: FileDialog.OpenFile
}
