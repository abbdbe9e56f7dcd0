import QtQuick
import Ostrel.Themes
import Ostrel.Ui

// Four rows of four dots, some of them lit, centred in the space given.
Item {
    Grid {
        anchors.centerIn: parent
        columns: 4
        spacing: 3

        Repeater {
            model: 16

            Rectangle {
                required property int index
                readonly property bool lit: Look.dotLit(index)

                width: 7
                height: 7
                radius: 3.5
                color: lit ? ThemeStore.current.accent
                           : Qt.rgba(ThemeStore.current.labelText.r,
                                     ThemeStore.current.labelText.g,
                                     ThemeStore.current.labelText.b, 0.22)

                SoftShape {
                    z: -1
                    visible: parent.lit
                    anchors.fill: parent
                    anchors.margins: -2
                    radius: parent.radius + 2
                    softness: 4
                    color: Qt.rgba(ThemeStore.current.glow.r, ThemeStore.current.glow.g,
                                   ThemeStore.current.glow.b, 0.7)
                }
            }
        }
    }
}
