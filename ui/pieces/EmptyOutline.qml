import QtQuick
import Ostrel.Themes

// The drawing of a product without a known shape: a rounded outline inset from the space.
Item {
    Rectangle {
        anchors.fill: parent
        anchors.margins: 6
        radius: 3
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(ThemeStore.current.labelText.r, ThemeStore.current.labelText.g,
                              ThemeStore.current.labelText.b, 0.5)
    }
}
