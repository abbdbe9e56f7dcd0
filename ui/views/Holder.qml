import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Pieces

// The message panel of the content area, with an optional key.
Item {
    id: holder

    property string text
    // No key when empty.
    property string keyTitle
    signal action()

    PanelPlate {
        anchors.fill: parent
        cornerRadius: 12
    }

    Column {
        anchors.centerIn: parent
        spacing: 14

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, 420)
            text: holder.text
            textFormat: Text.PlainText
            font.family: Look.monoFamily
            font.pixelSize: 12
            font.bold: true
            color: ThemeStore.current.labelText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            // Hidden overlays and panels must not reach screen readers.
            Accessible.ignored: !visible
            Accessible.name: text
        }

        Key {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: holder.keyTitle.length > 0
            width: 130
            height: 44
            text: holder.keyTitle
            onClicked: holder.action()
        }
    }
}
