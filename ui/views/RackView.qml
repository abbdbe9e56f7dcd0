// Everything inside is built anew per theme (the Repeater below) and the slots are components,
// so their bindings reach the root's rack and state by id from inside a component. Binding the
// components to their scope would let qmllint follow that, but Qt 6.4 cannot instantiate bound
// components from a Loader or a list's footer, so this one check is off here.
// qmllint disable unqualified
import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Rules
import Ostrel.Ui.Pieces
import Ostrel.Ui.Views
import QtQuick.Templates as T
import QtQuick.Layouts
import Ostrel.Backdrop
import Ostrel.Rack

// The root view of the window: the case backdrop, the header, the content area, the start
// bar and the nameplate, and over them at most one modal panel. It decides nothing itself:
// RackViewState answers from the rack's fields, and the view writes only its picking flag
// and the rack's host warning and notice when the user answers a question.
Item {
    id: root

    // The window's model; lives as long as the window.
    required property RackInterface rack
    // The theme picker is showing.
    property bool picking: false

    readonly property RackViewState view: RackViewState {
        rack: root.rack
        picking: root.picking
    }

    // Everything inside is built anew when the theme's id changes, so every colour is read
    // again; the root's own state above survives.
    readonly property string themeId: ThemeStore.current.id

    implicitWidth: 820
    implicitHeight: 600

    Repeater {
        model: [root.themeId]

        Item {
            id: layers
            width: root.width
            height: root.height

            CaseBackdrop {
                objectName: "backdrop"
                anchors.fill: parent
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12

                Header {
                    objectName: "header"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    view: root.view
                    onMoveRequested: root.rack.moveToApplications()
                    onThemesRequested: root.picking = true
                    onCheckRequested: root.rack.refresh()
                }

                Item {
                    objectName: "content"
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Holder {
                        objectName: "lookingHolder"
                        anchors.fill: parent
                        visible: root.view.showsLooking
                        text: "LOOKING FOR PRODUCTS\u2026"
                    }

                    Holder {
                        objectName: "offlineHolder"
                        anchors.fill: parent
                        visible: root.view.showsOffline
                        text: root.rack.offlineText
                        keyTitle: "TRY AGAIN"
                        onAction: root.rack.refresh()
                    }

                    // Every row exists, in view or not, so a screen reader reaches the last
                    // product without scrolling: the buffer of rows kept beyond the view grows
                    // until it holds the whole list. It grows a few rows at a time, after the
                    // first frame, as making a hundred rows at once would hold up a frame
                    // (a refresh, a theme switch) for the better part of a second.
                    ListView {
                        id: list
                        objectName: "productList"
                        anchors.fill: parent
                        anchors.margins: -10
                        visible: root.view.showsList
                        clip: true
                        topMargin: 10
                        bottomMargin: 10
                        spacing: 12
                        cacheBuffer: grownBuffer
                        property real grownBuffer: 480
                        boundsBehavior: Flickable.StopAtBounds
                        T.ScrollBar.vertical: PanelScrollBar {}
                        model: root.rack.items
                        delegate: productRow
                        // An emptied list starts small again, so the next rows come as the
                        // first did.
                        onCountChanged: if (count === 0) grownBuffer = 480

                        Timer {
                            interval: 50
                            repeat: true
                            running: list.visible && list.count > 0
                                     && list.grownBuffer < list.contentHeight + list.height
                            onTriggered: list.grownBuffer += 600
                        }

                        footer: Column {
                            x: 10
                            width: list.width - 20
                            topPadding: list.count > 0
                                        && root.rack.coming.length > 0 ? list.spacing : 0
                            spacing: list.spacing

                            Repeater {
                                model: root.rack.coming
                                delegate: comingRow
                            }
                        }
                    }
                }

                Loader {
                    objectName: "startBar"
                    Layout.fillWidth: true
                    // A loader is as high as what it holds wants to be.
                    Layout.preferredHeight: implicitHeight
                    sourceComponent: startBar
                }

                Nameplate {
                    Layout.alignment: Qt.AlignHCenter
                }
            }

            Loader {
                objectName: "pickerOverlay"
                anchors.fill: parent
                active: root.view.showsPicker
                visible: active
                sourceComponent: themePicker
            }

            Question {
                objectName: "hostQuestion"
                anchors.fill: parent
                visible: root.view.showsHostQuestion
                title: root.view.hostQuestionTitle
                text: "Close it first. Installing replaces the plugin, and any copy running there stops. If you install now, reopen your song afterwards."
                first: "CANCEL"
                second: "INSTALL ANYWAY"
                returnAnswers: root.view.answerTakesReturn
                escapeAnswers: root.view.answerTakesEscape
                onFirstAction: root.rack.clearHostWarning()
                onSecondAction: {
                    root.rack.clearHostWarning()
                    root.rack.begin()
                }
            }

            Question {
                objectName: "noticeQuestion"
                anchors.fill: parent
                visible: root.view.showsNotice
                title: root.rack.notice.title
                text: root.rack.notice.text
                first: "OK"
                returnAnswers: root.view.answerTakesReturn
                escapeAnswers: root.view.answerTakesEscape
                onFirstAction: root.rack.clearNotice()
            }
        }
    }

    // Slots for the views drawn on top of this one: one product row per rack item, one
    // announcement row per coming item, the start bar and the theme picker.
    Component {
        id: productRow

        ModuleView {
            x: 10
            width: ListView.view ? ListView.view.width - 20 : 0
            rack: root.rack
        }
    }

    Component {
        id: comingRow

        ComingModule {
            required property comingRow modelData
            width: parent ? parent.width : 0
            item: modelData
            rack: root.rack
        }
    }

    Component {
        id: startBar

        StartBar {
            rack: root.rack
            takesReturn: root.view.startTakesReturn
        }
    }

    Component {
        id: themePicker

        ThemePicker {
            takesReturn: root.view.pickerTakesReturn
            takesEscape: root.view.pickerTakesEscape
            onDone: root.picking = false
        }
    }
}
