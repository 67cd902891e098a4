import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One trace report: notices, the usage summary, the agent picker and the active agent's runs as
// folding groups of traces and tappable steps; then the collection notes. A tapped step opens its
// details in a sheet.
ColumnLayout {
    id: root

    property var report
    readonly property TaskTracePanelViewModel model: panel
    readonly property bool large: Environment.accessibilitySize
    // As a plain list, so its entries can carry their actions.
    readonly property var agentList: panel.agents

    spacing: 6

    TaskTracePanelViewModel {
        id: panel
        report: root.report
    }

    Text {
        objectName: "trace.incomplete"
        Layout.fillWidth: true
        visible: text !== ""
        text: panel.incomplete
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.waiting
    }

    Text {
        objectName: "trace.missing"
        Layout.fillWidth: true
        visible: text !== ""
        text: panel.missing
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.waiting
    }

    Text {
        objectName: "trace.roomMatches"
        Layout.fillWidth: true
        visible: text !== ""
        text: panel.roomMatches
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.muted
    }

    Text {
        objectName: "trace.none"
        visible: panel.empty
        text: "暂无 Trace"
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.muted
    }

    Panel {
        objectName: "trace.summary"
        Layout.fillWidth: true
        visible: !panel.empty

        ColumnLayout {
            width: parent.width
            spacing: 4

            Text {
                objectName: "trace.summary.tokens"
                Layout.fillWidth: true
                text: panel.summaryTokens
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.bar
                color: Style.color.ink
            }

            Text {
                objectName: "trace.summary.counts"
                Layout.fillWidth: true
                text: panel.summaryCounts
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.ink
            }

            Text {
                Layout.fillWidth: true
                visible: text !== ""
                text: panel.summaryBreakdown
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.waiting
            }
        }
    }

    Repeater {
        model: root.agentList
        onItemAdded: (index, item) => item.clicked.connect(() => panel.chooseAgent(item.modelData.name))

        delegate: AbstractButton {
            id: agentRow

            required property traceAgent modelData

            objectName: "trace.agent." + agentRow.modelData.name
            Layout.fillWidth: true
            implicitHeight: Math.max(44, agentLine.implicitHeight + 8)
            Accessible.role: Accessible.Button
            Accessible.name: agentRow.modelData.name
            Accessible.selected: agentRow.modelData.active

            RowLayout {
                id: agentLine
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter

                SymbolImage {
                    name: agentRow.modelData.active ? "checkmark.circle.fill" : "circle"
                    size: Style.font.copy.pixelSize
                    color: agentRow.modelData.active ? Style.color.running : Style.color.muted
                    Accessible.ignored: true
                }

                // A plain column: wrapped texts in nested layouts keep re-polishing each other.
                Column {
                    Layout.fillWidth: true
                    spacing: 3

                    Text {
                        width: parent.width
                        text: agentRow.modelData.name
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.bar
                        color: Style.color.ink
                    }

                    Text {
                        objectName: "trace.agent.usage"
                        width: parent.width
                        text: agentRow.modelData.usage
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        visible: !panel.empty
        implicitHeight: 0.5
        color: Style.color.line
    }

    Repeater {
        model: panel.rows
        // The rows only draw; their taps go back to the view model by row key.
        onItemAdded: (index, item) => {
            item.toggled.connect(panel.toggle);
            item.picked.connect(panel.select);
        }

        delegate: TracePanelRow {
            Layout.fillWidth: true
        }
    }

    Disclosure {
        objectName: "trace.gaps"
        Layout.fillWidth: true
        visible: panel.gapsTitle !== ""
        title: panel.gapsTitle
        expanded: panel.gapsExpanded
        content: panel.gapsText
        onToggled: panel.toggleGaps()
    }

    Sheet {
        id: details
        objectName: "trace.detailsSheet"
        parent: Overlay.overlay
        visible: panel.hasSelection
        onDismissed: panel.clearSelection()

        // Made afresh for every step, so its raw group starts closed.
        Loader {
            anchors.fill: parent
            active: details.visible
            sourceComponent: stepDetails
            onLoaded: {
                item.details = panel.details;
                item.done.connect(details.close);
            }
        }
    }

    Component {
        id: stepDetails

        TraceStepDetails {}
    }
}
