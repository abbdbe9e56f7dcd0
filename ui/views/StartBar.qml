import QtQuick
import QtQuick.Layouts
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Pieces
import Ostrel.Rack

// The panel at the bottom of the rack: what START would do (or the running step), the
// progress meter, and the key that starts or stops an install run.
Item {
    id: bar

    // The window's rack: phaseKind, message, progress, queueCount, queueBytes, start(), stop().
    required property RackInterface rack

    readonly property startKeyLook key: ViewRules.startKey(rack.phaseKind, rack.queueCount)
    // Whether Return may work the key: the window takes it away while something is in front.
    property bool takesReturn: true

    implicitHeight: Math.max(column.implicitHeight, 60) + 30

    function press() {
        if (bar.key.stops)
            bar.rack.stop()
        else
            bar.rack.start()
    }

    PanelPlate {
        anchors.fill: parent
        cornerRadius: 12
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 15
        anchors.bottomMargin: 15
        spacing: 12

        ColumnLayout {
            id: column
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 8

            LampMeter {
                objectName: "meter"
                Layout.fillWidth: true
                Layout.preferredHeight: 14
                lit: ViewRules.lampsLit(bar.rack.phaseKind, bar.rack.progress)
            }

            EmbossedText {
                objectName: "caption"
                Layout.fillWidth: true
                size: 11
                printedOnPanel: true
                text: ViewRules.caption(bar.rack.phaseKind, bar.rack.message,
                                        bar.rack.queueCount, bar.rack.queueBytes)
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Key {
            id: startKey
            objectName: "startKey"
            Layout.preferredWidth: 170
            Layout.preferredHeight: 60
            face: bar.key.keyLight ? ThemeStore.current.keyLight : ThemeStore.current.accent
            ink: ThemeStore.current.ink
            cornerRadius: 9
            depth: 6
            text: bar.key.label
            font.family: Look.roundedFamily
            font.pixelSize: 20
            font.weight: Font.Black
            font.letterSpacing: 2
            enabled: bar.key.enabled
            Accessible.defaultButton: bar.takesReturn
            onClicked: bar.press()

            FocusRing {
                target: startKey
                cornerRadius: 9
            }
        }
    }

    // Return is the window's default action: it works the key whenever the key can be used,
    // wherever the keyboard focus is, unless something is in front.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: startKey.enabled && bar.takesReturn
        onActivated: bar.press()
    }
}
