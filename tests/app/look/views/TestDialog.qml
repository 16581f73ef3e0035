import QtQuick
import Vexalune

GlassDialogFrame {
    objectName: "contrastBody"
    property string question: "Hide folder?"
    title: question
    message: "Its videos will be hidden."
    actions: [{ label: "Cancel", value: false }, { label: "Hide", value: "hidden", filled: true }]
}
