import QtQuick
import QtQuick.Layouts
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Pieces
import Ostrel.Rack

// One row of a product (big) or of one of its expansions: tick key, drawing, name and
// summary, status lamp with the version text, and the key that opens the installed product.
RowLayout {
    id: productRow

    required property rackRow row
    // The window's rack: its phase, toggle(id) and openItem(id).
    required property RackInterface rack
    property bool big: true

    readonly property bool shown: ViewRules.openShown(row)

    objectName: "productRow"
    spacing: 12

    TickKey {
        objectName: "tickKey"
        Layout.preferredWidth: 44
        Layout.preferredHeight: 44
        on: productRow.row.ticked
        available: ViewRules.tickAvailable(productRow.row, productRow.rack.phaseKind)
        name: productRow.row.name
        onClicked: productRow.rack.toggle(productRow.row.id)
    }

    ProductShape {
        readonly property real side: productRow.big ? 46 : 34
        Layout.preferredWidth: side
        Layout.preferredHeight: side
        shape: productRow.row.shape
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        spacing: 3

        Text {
            objectName: "productName"
            Layout.fillWidth: true
            text: productRow.row.name
            textFormat: Text.PlainText
            font.family: productRow.big ? Look.roundedFamily : Look.monoFamily
            font.pixelSize: productRow.big ? 20 : 13
            font.weight: productRow.big ? Font.Black : Font.Bold
            color: ThemeStore.current.labelText
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            Layout.fillWidth: true
            text: productRow.row.summary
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

    ColumnLayout {
        spacing: 3

        StatusLamp {
            objectName: "statusLamp"
            Layout.alignment: Qt.AlignRight
            status: productRow.row.status
        }

        Text {
            objectName: "versionText"
            Layout.alignment: Qt.AlignRight
            Layout.minimumWidth: implicitWidth
            text: ViewRules.versionText(productRow.row)
            textFormat: Text.PlainText
            font.family: Look.monoFamily
            font.pixelSize: 9
            font.bold: true
            color: Qt.rgba(ThemeStore.current.labelText.r, ThemeStore.current.labelText.g,
                           ThemeStore.current.labelText.b, 0.6)
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Key {
        id: openKey
        objectName: "openKey"
        Layout.preferredWidth: 64
        Layout.preferredHeight: 44
        face: ThemeStore.current.knobCapTop
        ink: ThemeStore.current.labelText
        text: ViewRules.openLabel(productRow.row)
        font.pixelSize: 10
        font.letterSpacing: 1
        // Keeps its place in the row before the product is installed, but cannot be seen,
        // clicked, reached with Tab or found by a screen reader.
        opacity: productRow.shown ? 1 : 0
        enabled: productRow.shown
        Accessible.ignored: !productRow.shown
        onClicked: productRow.rack.openItem(productRow.row.id)

        FocusRing {
            target: openKey
        }
    }
}
