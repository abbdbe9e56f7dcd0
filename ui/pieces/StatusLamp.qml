import QtQuick
import Ostrel.Rack
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Painting
import Ostrel.Ui.Pieces

// A lamp and its word for the detected status of a product.
Row {
    id: lamp

    // A row's status; not installed until set.
    property int status: ItemStatus.NotInstalled
    readonly property lampLight light: Look.lampLight(status, ThemeStore.current.trackColors,
                                                      ThemeStore.current.accent)
    readonly property bool lit: light.lit
    // Used only while the lamp is lit.
    readonly property color colour: light.colour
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
