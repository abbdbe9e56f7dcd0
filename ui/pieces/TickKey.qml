import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Painting
import Ostrel.Ui.Pieces

// The key that ticks a product for the next install run: a lit dot when ticked and usable,
// otherwise a ring. A key that cannot be used is dimmed as a whole.
Key {
    id: tick

    // The item is ticked.
    property bool on: false
    // The key can be used.
    property bool available: false
    // The item's name, for a screen reader.
    property string name

    readonly property tickKeyLook look: ViewRules.tickLook(on, available)

    width: 44
    height: 44
    face: look.keyLight ? ThemeStore.current.keyLight : ThemeStore.current.knobCapTop
    ink: ThemeStore.current.ink
    cornerRadius: 7
    depth: 4
    enabled: look.enabled
    opacity: look.opacity

    // A screen reader reads the product's name and what the next run does with it.
    ReadsAsCheckBox.name: name
    ReadsAsCheckBox.checked: on
    ReadsAsCheckBox.value: look.value
    ReadsAsCheckBox.onPressAction: tick.clicked()

    FocusRing {
        target: tick
    }

    // The mark sits in the middle of the cap and moves down with it.
    Item {
        objectName: "tickMark"
        x: (tick.width - width) / 2
        y: tick.geometry.capTop + (tick.geometry.capHeight - height) / 2
        width: 12
        height: 12

        // The glow is one picture all lit tick keys share rather than an offscreen pass each,
        // so a long list of ticked rows stays quick to build and scroll.
        SoftShape {
            anchors.fill: parent
            anchors.margins: -4
            visible: tick.look.lit
            radius: width / 2
            softness: 2 * 4
            color: ThemeStore.current.glow
        }

        Rectangle {
            objectName: "litDot"
            anchors.fill: parent
            visible: tick.look.lit
            radius: width / 2
            color: ThemeStore.current.accent
        }

        Rectangle {
            objectName: "ring"
            anchors.fill: parent
            visible: !tick.look.lit
            radius: width / 2
            color: "transparent"
            border.width: 1.5
            border.color: Qt.rgba(tick.ink.r, tick.ink.g, tick.ink.b, tick.look.ringOpacity)
        }
    }
}
