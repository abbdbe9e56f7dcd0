import QtQuick
import Ostrel.Ui.Rules
import Ostrel.Ui.Painting
import Ostrel.Ui.Pieces

// A product logo from the program's resources as a rounded square tile, centred in the
// space given. Decoration only: hidden from accessibility.
Item {
    id: tileView

    // Name of the image among the program's images, without its extension.
    property string image
    readonly property tileGeometry tile: Look.logoTile(width, height)

    Accessible.ignored: true

    Item {
        id: tile
        x: tileView.tile.x
        y: tileView.tile.y
        width: tileView.tile.side
        height: tileView.tile.side

        SoftShape {
            x: -1.5
            y: 1 - 1.5
            width: parent.width + 3
            height: parent.height + 3
            radius: tileView.tile.cornerRadius + 1.5
            softness: 3
            color: Qt.rgba(0, 0, 0, 0.3)
        }

        RoundedPicture {
            anchors.fill: parent
            source: ":/ostrel/images/" + tileView.image + ".png"
            cornerRadius: tileView.tile.cornerRadius
        }
        Rectangle {
            anchors.fill: parent
            radius: tileView.tile.cornerRadius
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.35)
        }
    }
}
