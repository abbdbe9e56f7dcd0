pragma ComponentBehavior: Bound

import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Views
import Ostrel.Rack

// The recessed tray under a product's row that holds its expansions, small.
Item {
    id: tray

    // The product's expansion rows, in catalog order.
    required property list<rackRow> expansions
    required property RackInterface rack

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

        // Counted rather than listed: a new tick or status changes the rows where they stand,
        // so a key keeps its keyboard focus; only a new number of expansions makes new rows.
        Repeater {
            model: tray.expansions.length

            ProductRow {
                required property int index
                width: rows.width
                row: tray.expansions[index]
                rack: tray.rack
                big: false
            }
        }
    }
}
