import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Pieces

// A modal question with one or two answers over a dimmed window. The dimming takes every
// click so nothing under it can be used.
Item {
    id: question

    property string title
    property string text
    property string first
    // No second answer when empty.
    property string second
    // Whether Return and Escape give the first answer while the question shows; the window
    // decides.
    property bool returnAnswers: false
    property bool escapeAnswers: false
    signal firstAction()
    signal secondAction()

    readonly property real panelWidth: 440
    readonly property real padding: 26

    Rectangle {
        id: dimming
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.4)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: panel
        anchors.centerIn: parent
        width: question.panelWidth
        height: answers.implicitHeight + 2 * question.padding

        PanelPlate {
            anchors.fill: parent
            cornerRadius: 12
        }

        Column {
            id: answers
            x: question.padding
            y: question.padding
            width: parent.width - 2 * question.padding
            spacing: 14

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: question.title
                textFormat: Text.PlainText
                font.family: Look.roundedFamily
                font.pixelSize: 18
                font.weight: Font.Black
                color: ThemeStore.current.labelText
                Accessible.role: Accessible.Heading
                // Hidden overlays and panels must not reach screen readers.
                Accessible.ignored: !visible
                Accessible.name: text
            }

            Text {
                width: parent.width
                text: question.text
                textFormat: Text.PlainText
                font.family: Look.monoFamily
                font.pixelSize: 11
                font.bold: true
                color: Qt.rgba(ThemeStore.current.labelText.r, ThemeStore.current.labelText.g,
                               ThemeStore.current.labelText.b, 0.85)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                // Hidden overlays and panels must not reach screen readers.
                Accessible.ignored: !visible
                Accessible.name: text
            }

            Row {
                id: keys
                width: parent.width
                spacing: 10
                readonly property bool two: question.second.length > 0
                readonly property real keyWidth: two ? (width - spacing) / 2 : width

                Key {
                    objectName: "firstAnswer"
                    width: keys.keyWidth
                    height: 44
                    text: question.first
                    font.letterSpacing: 1
                    face: ThemeStore.current.keyLight
                    Accessible.defaultButton: question.returnAnswers
                    onClicked: question.firstAction()
                }
                Key {
                    objectName: "secondAnswer"
                    visible: keys.two
                    width: keys.keyWidth
                    height: 44
                    text: question.second
                    font.letterSpacing: 1
                    face: ThemeStore.current.accent
                    onClicked: question.secondAction()
                }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: question.visible && question.returnAnswers
        onActivated: question.firstAction()
    }

    Shortcut {
        sequence: "Escape"
        enabled: question.visible && question.escapeAnswers
        onActivated: question.firstAction()
    }
}
