import QtQuick
import Vexalune

// A window with the pickers' host, as the root item holds it.
Item {
    width: 800
    height: 600

    PickerHost {
        objectName: "pickers"
    }
}
