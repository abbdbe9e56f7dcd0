import QtQuick
import QtQuick.Layouts
import Ostrel.Themes
import Ostrel.Ui

// One product's rack module: its row, and its expansions in a tray below it.
Item {
    id: module

    // One of the rack's rows.
    required property var product
    required property QtObject rack

    readonly property var expansions: product.expansions || []

    implicitHeight: column.implicitHeight + 32

    PanelPlate {
        anchors.fill: parent
        cornerRadius: 12
    }

    ColumnLayout {
        id: column
        x: 20
        y: 16
        width: module.width - 40
        spacing: 8

        ProductRow {
            Layout.fillWidth: true
            row: module.product
            rack: module.rack
            big: true
        }

        ExpansionTray {
            objectName: "expansionTray"
            Layout.fillWidth: true
            visible: module.expansions.length > 0
            expansions: module.expansions
            rack: module.rack
        }
    }
}
