pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The five-band equaliser control: one vertical slider per gain of its EqGains (-12..12 dB in
// whole steps), the gain above and the band below each, and "Reset". It writes each move into
// the caller's gains and says so (moved), and says when a change is finished (a release, or
// Reset); applying the gains is the caller's. No state of its own.
Item {
    id: bands

    required property EqGains gains

    signal moved()
    signal finished()

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: bands.width
        spacing: 4

        Row {
            width: parent.width
            Repeater {
                model: bands.gains.count
                delegate: Column {
                    id: band
                    required property int index
                    width: column.width / Math.max(1, bands.gains.count)
                    spacing: 4
                    Text {
                        objectName: "bandGain" + band.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: bands.gains.gainLabel(bands.gains.values[band.index])
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 11
                    }
                    Slider {
                        objectName: "band" + band.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        orientation: Qt.Vertical
                        height: 170
                        from: -12
                        to: 12
                        stepSize: 1
                        snapMode: Slider.SnapAlways
                        focusPolicy: Qt.NoFocus
                        value: bands.gains.values[band.index]
                        onMoved: {
                            bands.gains.setGain(band.index, value);
                            bands.moved();
                        }
                        onPressedChanged: if (!pressed) bands.finished()
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: bands.gains.bandLabel(band.index)
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 11
                    }
                }
            }
        }
        Button {
            objectName: "bandsReset"
            anchors.right: parent.right
            flat: true
            focusPolicy: Qt.NoFocus
            enabled: bands.gains.resetEnabled
            contentItem: Text {
                text: AppStrings.reset
                color: parent.enabled ? AppTheme.darkScheme.primary : Qt.rgba(1, 1, 1, 0.3)
            }
            onClicked: {
                bands.gains.reset();
                bands.finished();
            }
        }
    }
}
