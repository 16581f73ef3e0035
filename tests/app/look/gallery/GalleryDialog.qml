import QtQuick
import Vexalune

GlassDialogFrame {
    title: "Hide folder?"
    message: "\"Holidays\" and its videos will be hidden \u2014 they can only be shown again from Settings with the PIN."
    actions: [{ label: "Cancel", value: false }, { label: "Hide", value: true, filled: true }]
}
