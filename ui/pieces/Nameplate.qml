import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Pieces

// The maker's small nameplate under the start bar. Decoration only.
Rectangle {
    implicitWidth: plate.implicitWidth + 28
    implicitHeight: 18
    radius: 4
    color: ThemeStore.current.namePlate
    Accessible.ignored: true

    Row {
        id: plate
        anchors.centerIn: parent
        spacing: 6

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "OSTREL"
            font.family: Look.roundedFamily
            font.pixelSize: 10
            font.weight: Font.Black
            font.letterSpacing: 3
            color: ThemeStore.current.namePlateBorder
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 8
            color: Qt.rgba(ThemeStore.current.labelText.r, ThemeStore.current.labelText.g,
                           ThemeStore.current.labelText.b, 0.5)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "VELKARO AUDIO"
            font.family: Look.monoFamily
            font.pixelSize: 7
            font.bold: true
            font.letterSpacing: 1.4
            color: ThemeStore.current.namePlateBorder
        }
    }
}
