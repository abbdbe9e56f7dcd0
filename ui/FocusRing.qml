import QtQuick
import Ostrel.Themes

// The ring around a key that has keyboard focus, drawn just outside the key so it shows on
// any face: a dark outline with the accent colour inside it.
Rectangle {
    id: ring

    // The key it surrounds; the ring shows only while that key has keyboard focus.
    required property Item target
    property real cornerRadius: 7

    objectName: "focusRing"
    x: -3
    y: -3
    width: target.width + 6
    height: target.height + 6
    radius: cornerRadius + 3
    visible: target.visualFocus === true
    color: "transparent"
    border.width: 3
    border.color: Qt.rgba(0, 0, 0, 0.6)
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: ring.radius - 1
        color: "transparent"
        border.width: 2
        border.color: ThemeStore.current.accent
    }
}
