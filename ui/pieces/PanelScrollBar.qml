import QtQuick
import QtQuick.Templates as T

// The scroll bar of the window's lists: a slim rounded handle that shows while the list
// moves (or always, when asked) and fades out a moment after. Built on the templates alone,
// so the window needs no control style loaded at start.
T.ScrollBar {
    id: bar

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 2
    visible: bar.policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: bar.interactive ? 6 : 2
        implicitHeight: bar.interactive ? 6 : 2

        radius: width / 2
        color: bar.pressed ? bar.palette.dark : bar.palette.mid
        opacity: 0.0

        states: State {
            name: "active"
            when: bar.policy === T.ScrollBar.AlwaysOn || (bar.active && bar.size < 1.0)
            PropertyChanges { bar.contentItem.opacity: 0.75 }
        }

        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: bar.contentItem; duration: 200; property: "opacity"; to: 0.0 }
            }
        }
    }
}
