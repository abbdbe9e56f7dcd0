import QtQuick
import Ostrel.Themes
import Ostrel.Ui

// A lamp and its word for the detected status of a product.
Row {
    id: lamp

    // A row's status (an ItemStatus case); not installed until set.
    property int status: 3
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

        SoftShape {
            visible: lamp.lit
            anchors.fill: parent
            anchors.margins: -4
            radius: 5 + 4
            softness: 8
            // No colour when the lamp is dark.
            color: lamp.lit ? Qt.rgba(lamp.colour.r, lamp.colour.g, lamp.colour.b, 0.6)
                            : "transparent"
        }

        Rectangle {
            id: bulb
            anchors.fill: parent
            radius: 5
            color: lamp.lit ? lamp.colour : ThemeStore.current.sharedModule
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.5)
        }
    }

    EmbossedText {
        anchors.verticalCenter: parent.verticalCenter
        size: 10
        printedOnPanel: true
        text: lamp.word
        wrapMode: Text.NoWrap
        Accessible.ignored: true
    }
}
