pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The root of everything on screen: every page lies in one navigator over the shared glass
// backdrop, and the popup host sits above that frame so dialogs and sheets can blur it.
Item {
    id: root

    Item {
        id: frame
        anchors.fill: parent

        GlassBackground {
            anchors.fill: parent

            StackView {
                id: navigator
                objectName: "navigator"
                anchors.fill: parent
                initialItem: homePage
                pushEnter: transitions.enter
                pushExit: transitions.exit
                popEnter: transitions.enter
                popExit: transitions.exit
                replaceEnter: transitions.enter
                replaceExit: transitions.exit
            }
        }
    }

    Component {
        id: homePage
        LibraryScreen {}
    }

    // Pages that C++ pushes (Navigator) go on the navigator; short messages show over all pages.
    NavigatorHost {
        stack: navigator
    }

    SnackbarHost {
        anchors.fill: parent
    }

    GlassPopupHost {
        anchors.fill: parent
        scene: frame
    }

    // Where the file and folder pickers are made, over this window; the dialogs Qt draws itself
    // take the theme's colours.
    PickerHost {
        dialogPalette: ({
            window: AppTheme.surfaceContainerHigh,
            windowText: AppTheme.onSurface,
            base: AppTheme.surfaceContainer,
            alternateBase: AppTheme.surfaceContainerHigh,
            text: AppTheme.onSurface,
            button: AppTheme.surfaceContainerHighest,
            buttonText: AppTheme.onSurface,
            highlight: AppTheme.primary,
            highlightedText: AppTheme.onPrimary,
            light: AppTheme.surfaceContainerHighest,
            midlight: AppTheme.surfaceContainerHigh,
            mid: AppTheme.outlineVariant,
            dark: AppTheme.outline,
            placeholderText: AppTheme.onSurfaceVariant
        })
    }

    GlassPageTransitions {
        id: transitions
    }
}
