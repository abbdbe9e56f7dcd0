import QtQuick
import QtQuick.Window

// The program's one window.
Window {
    id: window

    title: qsTr("Velkaro Ostrel")
    width: 820
    height: 600
    minimumWidth: 720
    minimumHeight: 520
    visible: true

    RackView {
        id: rackView
        anchors.fill: parent
        rack: stand
    }
}
