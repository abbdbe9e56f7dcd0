import QtQuick
import Ostrel.Themes
import Ostrel.Ui
import Qt5Compat.GraphicalEffects

// A lamp and its word for the detected status of a product, named as the rack's rows name
// it ("upToDate", "update", "fromAppStore", "notInstalled").
Row {
    id: lamp

    property string status: "notInstalled"
    // Absent (null) when the lamp is dark.
    readonly property var colour: Look.lampColour(status, ThemeStore.current.trackColors,
                                                  ThemeStore.current.accent)
    readonly property bool lit: colour !== null && colour !== undefined
    readonly property string word: Look.lampWord(status)

    spacing: 7
    Accessible.role: Accessible.StaticText
    Accessible.name: word

    Item {
        width: 10
        height: 10
        anchors.verticalCenter: parent.verticalCenter

        Rectangle {
            id: bulb
            anchors.fill: parent
            radius: 5
            color: lamp.lit ? lamp.colour : ThemeStore.current.sharedModule
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.5)
            layer.enabled: lamp.lit
            layer.effect: Glow {
                transparentBorder: true
                radius: 4
                samples: 9
                spread: 0.1
                color: lamp.lit ? lamp.colour : "transparent"
            }
        }
    }

    EmbossedText {
        anchors.verticalCenter: parent.verticalCenter
        size: 10
        onPanel: true
        text: lamp.word
        wrapMode: Text.NoWrap
        Accessible.ignored: true
    }
}
