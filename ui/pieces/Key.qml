import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Painting
import Ostrel.Ui.Pieces
import QtQuick.Templates as T

// A push key: a cap over a dark base band as deep as the key, drawn lower while pressed.
// The whole frame takes clicks.
T.Button {
    id: key

    property color face: ThemeStore.current.keyLight
    property color ink: ThemeStore.current.ink
    property real cornerRadius: 7
    property real depth: 4
    // Spoken by a screen reader after the label.
    property string hint

    readonly property keyGeometry geometry: Look.keyGeometry(height, depth, down)

    implicitWidth: 84
    implicitHeight: 44
    padding: 0
    font.family: Look.monoFamily
    font.pixelSize: 11
    font.bold: true
    font.letterSpacing: 1.2

    Accessible.role: Accessible.Button
    // Hidden overlays and panels must not reach screen readers.
    Accessible.ignored: !visible
    Accessible.name: text
    Accessible.description: hint
    // Qt Quick hands a screen reader's press to the key whether or not it is enabled.
    Accessible.onPressAction: {
        if (key.enabled)
            key.clicked()
    }

    // Lines the key up with text beside it on the label's baseline.
    baselineOffset: cap.y + label.y + label.baselineOffset

    contentItem: Item {}
    // The drawn key is an ordinary child rather than an object written in place, as the key's
    // baseline reads its cap and label by id.
    background: body

    Item {
        id: body
        implicitWidth: key.implicitWidth
        implicitHeight: key.implicitHeight

        // The key's shadow, softly one point below the cap and base; a pressed cap reaches
        // below the frame and takes its shadow with it.
        SoftShape {
            readonly property real shapeTop: Math.min(key.geometry.capTop, key.geometry.baseTop)
            readonly property real shapeBottom: Math.max(key.geometry.capTop + key.geometry.capHeight,
                                                    key.geometry.baseTop + key.geometry.baseHeight)
            x: -1.5
            y: shapeTop + 2 - 1.5
            width: parent.width + 3
            height: shapeBottom - shapeTop + 3
            radius: key.cornerRadius + 1.5
            softness: 3
            color: Qt.rgba(0, 0, 0, 0.3)
        }

        Rectangle {
            y: key.geometry.baseTop
            width: parent.width
            height: key.geometry.baseHeight
            radius: key.cornerRadius
            color: Qt.rgba(0, 0, 0, 0.45)
        }

        Item {
            id: cap
            y: key.geometry.capTop
            width: parent.width
            height: key.geometry.capHeight

            Rectangle {
                anchors.fill: parent
                radius: key.cornerRadius
                color: key.face
                opacity: key.enabled ? 1.0 : 0.55
            }
            Rectangle {
                anchors.fill: parent
                radius: key.cornerRadius
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.22) }
                    GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0) }
                    GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0) }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.06) }
                }
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: 0.5
                radius: Math.max(0, key.cornerRadius - 0.5)
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.25)
            }
            Text {
                id: label
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: key.text
                font: key.font
                color: key.ink
                opacity: key.enabled ? 1.0 : 0.45
                elide: Text.ElideRight
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: key.cornerRadius
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.5)
        }
    }
}
