import QtQuick
import Ostrel.Themes

// A small pack cartridge: body, label strip and five contacts, centred in the space given.
Item {
    Rectangle {
        anchors.centerIn: parent
        width: 26
        height: 22
        radius: 3
        color: ThemeStore.current.knobCapTop

        Rectangle {
            x: 3
            y: 3
            width: parent.width - 6
            height: 7
            radius: 1
            color: Qt.rgba(ThemeStore.current.labelText.r, ThemeStore.current.labelText.g,
                           ThemeStore.current.labelText.b, 0.75)
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 2
            spacing: 2

            Repeater {
                model: 5
                Rectangle {
                    width: 2
                    height: 4
                    color: ThemeStore.current.sharedModule
                }
            }
        }
    }
}
