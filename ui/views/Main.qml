import QtQuick
import QtQuick.Window
import Ostrel.Rack
import Ostrel.Ui.Views

// The program's one window. It owns the rack for its whole life, outside the root view, so
// rebuilding the view for another theme keeps the same rack, ticks and progress.
Window {
    id: window

    title: qsTr("Velkaro Ostrel")
    width: 820
    height: 600
    minimumWidth: 720
    minimumHeight: 520
    visible: true

    Rack {
        id: windowRack
    }

    RackView {
        objectName: "rackView"
        anchors.fill: parent
        rack: windowRack
    }

    // The window is shown as soon as it is complete; the rack then fetches the product list.
    Component.onCompleted: windowRack.refresh()
}
