import QtQuick
import QtQuick.Layouts
import Ostrel.Ui.Pieces
import Ostrel.Ui.Views
import Ostrel.Rack

// One product's rack module: its row, and its expansions in a tray below it. A delegate of
// the rack's list of products, which fills in the two rows.
Item {
    id: module

    required property rackRow product
    // The product's direct expansions, in catalog order.
    required property list<rackRow> expansions
    required property RackInterface rack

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
