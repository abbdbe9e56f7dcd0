pragma ComponentBehavior: Bound
import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Painting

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

            SoftShape {
                anchors.centerIn: parent
                width: 14 + 2 * 3
                height: 14 + 2 * 3
                visible: parent.on
                radius: width / 2
                softness: 2 * 3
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
