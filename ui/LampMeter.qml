import QtQuick
import Ostrel.Themes
import Ostrel.Ui
import Qt5Compat.GraphicalEffects

// The start bar's progress meter: sixteen lamps in slots that share the width equally.
// Only for the eye: the caption beside it says what is going on.
Row {
    id: meter

    // One Boolean per lamp, from the left.
    property var lit: []

    height: 14
    Accessible.ignored: true

    Repeater {
        model: ViewRules.lampCount

        Item {
            required property int index
            readonly property bool on: meter.lit[index] === true

            objectName: "lamp" + index
            width: meter.width / ViewRules.lampCount
            height: 14

            RectangularGlow {
                anchors.centerIn: parent
                width: 14
                height: 14
                visible: parent.on
                glowRadius: 3
                spread: 0.2
                cornerRadius: 7 + glowRadius
                color: ThemeStore.current.glow
            }

            Rectangle {
                anchors.centerIn: parent
                width: 14
                height: 14
                radius: 7
                color: parent.on ? ThemeStore.current.accent
                                 : Qt.rgba(ThemeStore.current.keyLight.r,
                                           ThemeStore.current.keyLight.g,
                                           ThemeStore.current.keyLight.b, 0.25)
            }
        }
    }
}
