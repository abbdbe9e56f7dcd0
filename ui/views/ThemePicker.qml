pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Pieces
import Ostrel.Ui.Views

// The modal panel that lists the themes by collection and switches the theme in use as soon
// as a card is clicked. It stays open after a pick; DONE, Escape or a click on the dimmed
// window around it closes it.
Item {
    id: picker

    // Where the themes come from and which one is in use.
    property ThemeStore store: ThemeStore
    // Whether Return and Escape work DONE; the window decides, as only what is in front may
    // take them.
    property bool takesReturn: true
    property bool takesEscape: true
    signal done()

    readonly property real listWidth: 620 - 2 * 24 - 2 * 4
    readonly property int columns: ViewRules.gridColumns(listWidth)
    readonly property real cardWidth: ViewRules.cardWidth(listWidth)
    readonly property var lines: ViewRules.themeList(store, columns)
    readonly property real titleHeight: titleMetrics.height
    // The whole list's height, known before any card is made.
    readonly property real fullHeight: {
        let total = lines.length > 0 ? 8 : 0
        for (const line of lines)
            total += line.gapAbove + (line.title.length > 0 ? titleHeight : 58)
        return total
    }

    Rectangle {
        objectName: "dimming"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.4)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
            onClicked: picker.done()
        }
    }

    Item {
        id: panel
        objectName: "pickerPanel"
        anchors.centerIn: parent
        width: 620
        height: content.implicitHeight + 48

        PanelPlate {
            anchors.fill: parent
            cornerRadius: 12
        }

        // A click between the cards lands on the panel and does nothing.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, sameAs.implicitHeight)

                Text {
                    id: heading
                    anchors.verticalCenter: parent.verticalCenter
                    text: "THEMES"
                    font.family: Look.roundedFamily
                    font.pixelSize: 18
                    font.weight: Font.Black
                    color: ThemeStore.current.labelText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Text {
                    id: sameAs
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    text: "THE SAME AS GLIMRA"
                    font.family: Look.monoFamily
                    font.pixelSize: 10
                    font.bold: true
                    font.letterSpacing: 1
                    color: Qt.rgba(ThemeStore.current.labelText.r, ThemeStore.current.labelText.g,
                                   ThemeStore.current.labelText.b, 0.6)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            ListView {
                id: list
                objectName: "themeList"
                width: parent.width
                height: Math.min(360, picker.fullHeight)
                clip: true
                // Cards are made only as they scroll into view.
                cacheBuffer: 0
                topMargin: 4
                bottomMargin: 4
                boundsBehavior: Flickable.StopAtBounds
                model: picker.lines
                // Drawn in the panel's margin beside the list, so it never covers a card.
                T.ScrollBar.vertical: PanelScrollBar {
                    parent: panel
                    x: content.x + list.x + list.width + 6
                    y: content.y + list.y
                    height: list.height
                    policy: picker.fullHeight > list.height ? T.ScrollBar.AlwaysOn
                                                            : T.ScrollBar.AlwaysOff
                }

                delegate: Item {
                    id: line
                    required property themeListLine modelData
                    readonly property bool isTitle: modelData.title.length > 0

                    width: ListView.view.width
                    height: modelData.gapAbove + (isTitle ? picker.titleHeight : 58)

                    Text {
                        objectName: "collectionTitle"
                        visible: line.isTitle
                        x: 4
                        y: line.modelData.gapAbove
                        text: line.modelData.title
                        font.family: Look.monoFamily
                        font.pixelSize: 10
                        font.bold: true
                        font.letterSpacing: 1.4
                        color: Qt.rgba(ThemeStore.current.labelText.r,
                                       ThemeStore.current.labelText.g,
                                       ThemeStore.current.labelText.b, 0.7)
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }

                    Row {
                        x: 4
                        y: line.modelData.gapAbove
                        spacing: 8

                        Repeater {
                            model: line.modelData.themes

                            ThemeCard {
                                required property var modelData
                                objectName: "themeCard"
                                width: picker.cardWidth
                                height: 58
                                theme: modelData
                                chosen: modelData.id === picker.store.current.id
                                onClicked: picker.store.use(modelData)
                            }
                        }
                    }
                }
            }

            Key {
                id: doneKey
                objectName: "doneKey"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 160
                height: 44
                face: ThemeStore.current.accent
                ink: ThemeStore.current.ink
                text: "DONE"
                font.letterSpacing: 1
                onClicked: picker.done()

                FocusRing {
                    target: doneKey
                }
            }
        }
    }

    TextMetrics {
        id: titleMetrics
        font.family: Look.monoFamily
        font.pixelSize: 10
        font.bold: true
        text: "CLASSIC"
    }

    Shortcut {
        sequence: "Escape"
        enabled: picker.visible && picker.takesEscape
        onActivated: picker.done()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: picker.visible && picker.takesReturn
        onActivated: picker.done()
    }
}
