import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Pieces

// Text printed on the case or on a panel: monospaced, bold, letter-spaced, with a sharp
// shadow one point lower.
Text {
    id: label

    property real size: 10
    // Printed on a panel rather than on the case. Not called onPanel: tools read `onPanel: x`
    // as a handler of a signal named panel.
    property bool printedOnPanel: true

    readonly property color ink: printedOnPanel ? ThemeStore.current.labelText
                                                : ThemeStore.current.caseText

    font.family: Look.monoFamily
    font.pixelSize: size
    font.bold: true
    font.letterSpacing: 0.12 * size
    color: Qt.rgba(ink.r, ink.g, ink.b, 0.8)
    style: Text.Raised
    styleColor: Look.embossedShadow(printedOnPanel, ThemeStore.current.caseTopLightness)
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
