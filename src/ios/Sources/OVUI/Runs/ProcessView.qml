import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// The collapsible process timeline of one agent run: a header line that sums the run up, and
// while open one row per step, gathered into sub-agent groups.
ColumnLayout {
    id: root

    property AppStore store
    property string roomID: ""
    property string eventID: ""
    // The run segment of the message; -1 with `process` given.
    property int segment: -1
    // A process folded into a conversation row, in place of a segment's.
    property var process
    property string searchSummary: ""
    // The chat screen's thread, for a process folded into one of its rows.
    property string thread: ""
    property RunViewState runState
    // Extra header controls of the caller.
    property Component actions: null

    // The caller's controls, once loaded, for it to hand them what they act on.
    signal actionsLoaded(Item item)

    spacing: 0

    ProcessViewModel {
        id: viewModel
        store: root.store
        roomID: root.roomID
        eventID: root.eventID
        segment: root.segment
        process: root.process
        searchSummary: root.searchSummary
        thread: root.thread
        runState: root.runState
        accessibilitySize: Environment.accessibilitySize
    }

    Item {
        id: header
        Layout.fillWidth: true
        implicitHeight: headerRow.implicitHeight

        // While the run is live one pill holds the indicator, the actions and the label.
        Rectangle {
            visible: viewModel.live
            anchors.fill: parent
            anchors.topMargin: Environment.accessibilitySize ? 0 : 7
            anchors.bottomMargin: Environment.accessibilitySize ? 0 : 7
            radius: 8
            color: Style.color.canvas
        }

        RowLayout {
            id: headerRow
            width: parent.width
            spacing: 4

            // Made only while the run is live.
            Loader {
                active: viewModel.live
                visible: active
                sourceComponent: Item {
                    objectName: "process.live"
                    implicitWidth: liveRow.implicitWidth + 8
                    implicitHeight: Math.max(44, liveRow.implicitHeight)
                    Accessible.ignored: true

                    RowLayout {
                        id: liveRow
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5

                        BusyIndicator {
                            implicitWidth: 16
                            implicitHeight: 16
                            palette.dark: Style.color.running
                        }

                        Text {
                            text: viewModel.liveTitle
                            textFormat: Text.PlainText
                            font: Style.font.meta
                            color: Style.color.running
                        }
                    }

                    TapHandler {
                        onTapped: viewModel.toggle()
                    }
                }
            }

            Loader {
                active: viewModel.live && root.actions !== null
                visible: active
                sourceComponent: root.actions
                onLoaded: root.actionsLoaded(item)
            }

            AbstractButton {
                id: headerButton
                objectName: "chat.process"
                Layout.fillWidth: true
                implicitHeight: Math.max(44, pill.height)
                Accessible.role: Accessible.Button
                Accessible.name: viewModel.accessibleLabel
                Accessible.description: viewModel.accessibleValue
                onClicked: viewModel.toggle()

                Rectangle {
                    id: pill
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: Math.max(30, label.implicitHeight + 12)
                    radius: 8
                    color: viewModel.live ? "transparent" : Style.color.canvas

                    RowLayout {
                        id: label
                        x: 8
                        width: parent.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6

                        SymbolImage {
                            visible: !viewModel.live
                            name: "list.bullet.indent"
                            size: 13
                            color: Style.color.muted
                            Accessible.ignored: true
                        }

                        // As wide as the pill leaves it, so that its texts wrap inside the pill.
                        GridLayout {
                            Layout.fillWidth: true
                            columns: Environment.accessibilitySize ? 1 : 3
                            rowSpacing: 2
                            columnSpacing: 6

                            Text {
                                objectName: "process.wait"
                                visible: viewModel.waitTitle !== ""
                                text: viewModel.waitTitle
                                textFormat: Text.PlainText
                                font: Style.font.meta
                                color: Style.color.waiting
                            }

                            Text {
                                objectName: "process.counts"
                                visible: viewModel.waitTitle === ""
                                Layout.fillWidth: true
                                text: viewModel.counts
                                textFormat: Text.PlainText
                                font: Style.font.meta
                                fontSizeMode: Environment.accessibilitySize ? Text.FixedSize : Text.HorizontalFit
                                minimumPixelSize: Math.round(Style.font.meta.pixelSize * 0.8)
                                elide: Text.ElideRight
                                wrapMode: Environment.accessibilitySize ? Text.Wrap : Text.NoWrap
                                color: Style.color[viewModel.countsColor]
                            }

                            SymbolImage {
                                objectName: "process.checkmark"
                                visible: viewModel.checkmark
                                name: "checkmark"
                                size: 12
                                color: Style.color.success
                                Accessible.ignored: true
                            }

                            Text {
                                objectName: "process.status"
                                visible: viewModel.statusText !== ""
                                text: viewModel.statusText
                                textFormat: Text.PlainText
                                font: Style.font.meta
                                color: Style.color.muted
                            }
                        }

                        SymbolImage {
                            objectName: "process.failure"
                            visible: viewModel.failureMark
                            name: "exclamationmark.circle.fill"
                            size: 13
                            color: Style.color.danger
                        }

                        Item {
                            Layout.fillWidth: true
                        }

                        SymbolImage {
                            name: viewModel.chevron
                            size: 11
                            color: Style.color.muted
                            Accessible.ignored: true
                        }
                    }
                }
            }

            Loader {
                active: !viewModel.live && root.actions !== null
                visible: active
                sourceComponent: root.actions
                onLoaded: root.actionsLoaded(item)
            }
        }
    }

    Repeater {
        model: viewModel.rows

        // Each row carries its timeline's view model.
        delegate: ProcessLine {
            Layout.fillWidth: true
        }
    }
}
