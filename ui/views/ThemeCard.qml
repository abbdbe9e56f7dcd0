import QtQuick
import QtQuick.Templates as T
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Painting
import Ostrel.Ui.Pieces

// One theme in the picker, drawn in the theme's own colours; the theme in use wears an
// accent border and glows. A plain button: the whole rounded card takes clicks.
T.AbstractButton {
    id: card

    // The theme the card shows.
    required property var theme
    property bool chosen: false

    readonly property var fill: ViewRules.cardFill(theme.mesh, ThemeStore.current.panel)
    readonly property cardFrameLook frame: ViewRules.cardFrame(chosen)

    implicitWidth: 132
    implicitHeight: 58
    padding: 9
    hoverEnabled: false

    Accessible.role: Accessible.Button
    Accessible.name: ViewRules.cardLabel(theme.name, theme.about)
    Accessible.selectable: true
    Accessible.selected: chosen
    Accessible.onPressAction: card.clicked()

    background: Item {
        SoftShape {
            anchors.fill: parent
            anchors.margins: -4
            visible: card.frame.glowOpacity > 0
            radius: 8 + 4
            softness: 2 * 4
            color: Qt.rgba(ThemeStore.current.glow.r, ThemeStore.current.glow.g,
                           ThemeStore.current.glow.b, card.frame.glowOpacity)
        }

        DiagonalFill {
            objectName: "cardFill"
            anchors.fill: parent
            cornerRadius: 8
            colors: [card.fill[0], card.fill[Math.min(1, card.fill.length - 1)],
                     card.fill[card.fill.length - 1]]
        }

        Rectangle {
            objectName: "cardBorder"
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: card.frame.borderWidth
            border.color: card.frame.accentBorder
                          ? ThemeStore.current.accent
                          : Qt.rgba(1, 1, 1, card.frame.borderOpacity)
        }

        FocusRing {
            target: card
            cornerRadius: 8
        }
    }

    // The name and dot are an ordinary child rather than an object written in place, as the
    // space above them reads their heights by id.
    contentItem: content

    Column {
        id: content
        spacing: 2

        Item {
            width: 1
            height: Math.max(0, card.availableHeight - name.height - dot.height - 2)
        }

        Text {
            id: name
            objectName: "cardName"
            // Shrunk as a whole from its bottom-left corner, so it keeps its place above the
            // dot; it is laid out wider by the same factor, so the cut comes at the card's edge.
            readonly property real shrink: ViewRules.nameScale(natural.advanceWidth,
                                                                card.availableWidth)
            width: card.availableWidth / shrink
            scale: shrink
            transformOrigin: Item.BottomLeft
            text: card.theme.name
            textFormat: Text.PlainText
            font.family: Look.monoFamily
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: 0.8
            color: card.theme.caseText
            // A whole pixel size cannot come to 70 % of 11, so the name is scaled instead.
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true

            TextMetrics {
                id: natural
                font: name.font
                text: name.text
            }
        }

        Rectangle {
            id: dot
            width: 7
            height: 7
            radius: 3.5
            color: card.theme.accent
        }
    }
}
