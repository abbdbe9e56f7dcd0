import QtQuick
import Ostrel.Themes
import Ostrel.Ui

// The recessed tray under a product's row that holds its expansions, small.
Item {
    id: tray

    // The product's expansion rows, in catalog order.
    required property var expansions
    required property QtObject rack

    implicitHeight: rows.implicitHeight + 16

    Rectangle {
        id: well
        anchors.fill: parent
        radius: 8
        color: ThemeStore.current.sharedModule
    }

    // The edge is darker at the top than at the bottom, so the tray looks pressed in: the
    // shading covers the whole well, and the well's own colour covers all but a one-point
    // edge of it again.
    Rectangle {
        anchors.fill: parent
        radius: 8
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.5) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.08) }
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 7
        color: well.color
    }

    Column {
        id: rows
        x: 8
        y: 8
        width: tray.width - 16
        spacing: 6

        Repeater {
            model: tray.expansions

            ProductRow {
                required property var modelData
                width: rows.width
                row: modelData
                rack: tray.rack
                big: false
            }
        }
    }
}
