import QtQuick
import Ostrel.Ui.Pieces

// The small drawing that stands for a product in its row, chosen by the catalog's shape
// text (undefined or null when the item has none). Fills the frame it is given.
Item {
    id: shapeView

    property var shape
    readonly property int drawing: Look.drawing(shape)

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (shapeView.drawing) {
            case Look.DotGrid: return dotGrid
            case Look.Cartridge: return cartridge
            case Look.LogoTile: return logoTile
            default: return emptyOutline
            }
        }
    }

    Component { id: dotGrid; DotGrid {} }
    Component { id: cartridge; Cartridge {} }
    Component { id: logoTile; LogoTile { image: Look.logoImage } }
    Component { id: emptyOutline; EmptyOutline {} }
}
