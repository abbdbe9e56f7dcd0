import QtQuick
import QtQuick.Layouts
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Painting
import Ostrel.Ui.Pieces
import Ostrel.Rack

// An announced product: laid out like a product row, with the date it comes instead of a
// status, and a key to its web page when the catalog gives one.
Item {
    id: coming

    required property comingRow item
    // The window's rack: openComing(id).
    required property RackInterface rack

    objectName: "comingModule"
    implicitHeight: row.implicitHeight + 32

    PanelPlate {
        anchors.fill: parent
        cornerRadius: 12
    }

    RowLayout {
        id: row
        x: 20
        y: 16
        width: coming.width - 40
        spacing: 12

        // Keeps the drawing in line with the rows above, where the tick key sits.
        Item {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Accessible.ignored: true
        }

        ProductShape {
            Layout.preferredWidth: 46
            Layout.preferredHeight: 46
            shape: coming.item.shape
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: coming.item.name
                textFormat: Text.PlainText
                font.family: Look.roundedFamily
                font.pixelSize: 20
                font.weight: Font.Black
                color: ThemeStore.current.labelText
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                Layout.fillWidth: true
                text: coming.item.summary
                textFormat: Text.PlainText
                font.family: Look.monoFamily
                font.pixelSize: 10
                font.bold: true
                color: Qt.rgba(ThemeStore.current.labelText.r, ThemeStore.current.labelText.g,
                               ThemeStore.current.labelText.b, 0.65)
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // The text column takes the free width; its texts keep to the left of it.
        Item {
            Layout.preferredWidth: 8
        }

        Row {
            objectName: "dateBadge"
            spacing: 7
            Accessible.role: Accessible.StaticText
            Accessible.name: coming.item.when

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10

                SoftShape {
                    anchors.fill: parent
                    anchors.margins: -4
                    radius: 5 + 4
                    softness: 2 * 4
                    color: ThemeStore.current.glow
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 5
                    color: ThemeStore.current.glow
                    border.width: 1
                    border.color: Qt.rgba(0, 0, 0, 0.5)
                }
            }

            EmbossedText {
                anchors.verticalCenter: parent.verticalCenter
                size: 10
                printedOnPanel: true
                text: coming.item.when
                wrapMode: Text.NoWrap
                Accessible.ignored: true
            }
        }

        Key {
            id: moreKey
            objectName: "moreKey"
            Layout.preferredWidth: 64
            Layout.preferredHeight: 44
            visible: coming.item.hasLink
            Accessible.ignored: !coming.item.hasLink
            face: ThemeStore.current.knobCapTop
            ink: ThemeStore.current.labelText
            text: "MORE"
            font.pixelSize: 10
            font.letterSpacing: 1
            Accessible.name: ViewRules.moreLabel(coming.item.name)
            hint: ViewRules.moreHint()
            onClicked: coming.rack.openComing(coming.item.id)

            FocusRing {
                target: moreKey
            }
        }
    }
}
