import QtQuick
import QtQuick.Templates as T
import Ostrel.Themes

// The ring around a key that has keyboard focus, drawn just outside the key so it shows on
// any face: a dark outline with the accent colour inside it.
Rectangle {
    id: ring

    // The key it surrounds; the ring shows only while that key has keyboard focus.
    required property T.Control target
    property real cornerRadius: 7

    objectName: "focusRing"
    x: -3
    y: -3
    width: target.width + 6
    height: target.height + 6
    radius: cornerRadius + 3
    visible: target.visualFocus === true
    color: "transparent"
    border.width: 3
    border.color: Qt.rgba(0, 0, 0, 0.6)
    Accessible.ignored: true

    // A key reached with Tab inside a scrolled list is scrolled into view.
    Connections {
        target: ring.target
        function onActiveFocusChanged() {
            if (ring.target.activeFocus)
                ring.reveal()
        }
    }

    function reveal() {
        for (let view = target.parent; view; view = view.parent) {
            if (view.flickableDirection === undefined)
                continue
            const top = target.mapToItem(view.contentItem, 0, 0).y - 8
            const bottom = top + target.height + 16
            const least = -(view.topMargin || 0)
            const most = Math.max(least, view.contentHeight + (view.bottomMargin || 0) - view.height)
            if (top < view.contentY)
                view.contentY = Math.max(least, top)
            else if (bottom > view.contentY + view.height)
                view.contentY = Math.min(most, bottom - view.height)
            return
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: ring.radius - 1
        color: "transparent"
        border.width: 2
        border.color: ThemeStore.current.accent
    }
}
