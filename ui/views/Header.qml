import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Pieces
import QtQuick.Layouts

// The strip at the top of the rack: the title, the self-update item and the header keys.
RowLayout {
    id: header

    // The window's decisions (a RackViewState).
    required property RackViewState view

    signal moveRequested()
    signal themesRequested()
    signal checkRequested()

    spacing: 12

    // The embedded rounded face stops at bold; a one-point outline in the same colour gives
    // the title its black weight, and a copy one point lower, drawn the same way, its shadow.
    Text {
        id: title
        Layout.alignment: Qt.AlignBaseline
        Layout.minimumWidth: implicitWidth
        text: "OSTREL"
        font.family: Look.roundedFamily
        font.pixelSize: 30
        font.weight: Font.Black
        color: ThemeStore.current.caseText
        style: Text.Outline
        styleColor: color
        Accessible.role: Accessible.Heading
        Accessible.name: text

        Text {
            readonly property color shadow: Look.titleShadow(ThemeStore.current.caseTopLightness)
            y: 1
            z: -1
            text: title.text
            font: title.font
            color: Qt.rgba(shadow.r, shadow.g, shadow.b, 1)
            style: Text.Outline
            styleColor: color
            opacity: shadow.a
            layer.enabled: true
            Accessible.ignored: true
        }
    }

    EmbossedText {
        Layout.alignment: Qt.AlignBaseline
        // Shrinks, then elides, only when the window is too narrow for the whole header.
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: implicitWidth + font.letterSpacing
        Layout.maximumWidth: implicitWidth + font.letterSpacing
        elide: Text.ElideRight
        text: "MY PRODUCTS"
        size: 11
        printedOnPanel: false
    }

    Item {
        Layout.fillWidth: true
    }

    EmbossedText {
        objectName: "selfUpdateText"
        Layout.alignment: Qt.AlignBaseline
        // Shrinks, then elides, only when the window is too narrow for the whole header.
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: implicitWidth + font.letterSpacing
        Layout.maximumWidth: implicitWidth + font.letterSpacing
        elide: Text.ElideRight
        visible: header.view.selfUpdateText.length > 0
        text: header.view.selfUpdateText
        size: 10
        printedOnPanel: false
    }

    Key {
        objectName: "moveKey"
        Layout.alignment: Qt.AlignBaseline
        Layout.preferredWidth: 200
        Layout.minimumWidth: 200
        Layout.preferredHeight: 44
        visible: header.view.showsMoveKey
        enabled: header.view.moveEnabled
        text: "MOVE TO APPLICATIONS"
        hint: "Copies Ostrel to your Applications folder and opens it from there, so it can update itself"
        onClicked: header.moveRequested()
    }

    Key {
        objectName: "themesKey"
        Layout.alignment: Qt.AlignBaseline
        Layout.preferredWidth: 96
        Layout.minimumWidth: 96
        Layout.preferredHeight: 44
        face: ThemeStore.current.knobCapTop
        ink: ThemeStore.current.labelText
        text: "THEMES"
        hint: "Picks Ostrel's colours: the same themes as GLIMRA"
        onClicked: header.themesRequested()
    }

    Key {
        objectName: "checkKey"
        Layout.alignment: Qt.AlignBaseline
        Layout.preferredWidth: 84
        Layout.minimumWidth: 84
        Layout.preferredHeight: 44
        enabled: header.view.checkEnabled
        text: "CHECK"
        hint: "Looks for new versions"
        onClicked: header.checkRequested()
    }
}
