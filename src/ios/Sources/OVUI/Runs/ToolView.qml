import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The row of one step in a process timeline: its state mark on the connector line, elapsed
// time, glyph and title, and the chevron; an open tool row shows its details underneath.
ColumnLayout {
    id: root

    required property var line

    signal activated

    spacing: 0

    component Marker: Rectangle {
        property string symbol
        property color tint
        implicitWidth: 18
        implicitHeight: 18
        radius: 9
        color: Style.color.surface

        SymbolImage {
            anchors.centerIn: parent
            name: parent.symbol
            size: 13
            color: parent.tint
        }
    }

    // The 1-point line under the markers' centres, running through the rows.
    component Connector: Item {
        property bool upper
        property bool lower
        anchors.fill: parent

        Rectangle {
            x: 8.5
            y: parent.upper ? 0 : parent.height / 2
            width: 1
            height: (parent.upper ? parent.height / 2 : 0) + (parent.lower ? parent.height / 2 : 0)
            visible: parent.upper || parent.lower
            color: Style.color.line
        }
    }

    // The elapsed time; pressing or pointing at it raises the long form as a tip.
    component TimeColumn: Item {
        id: column
        property string label
        property string stepID
        property ProcessViewModel view
        // The long form is worked out only for a column that shows a time.
        readonly property string detail: label !== "" && view ? view.elapsedDetail(stepID) : ""
        property bool spacer
        property bool thinkingStep
        property real rowHeight
        readonly property RunViewState tips: view ? view.runState : null
        readonly property real columnWidth: Math.round(38 * Style.font.meta.pixelSize / 12)
        visible: label !== "" || spacer
        implicitWidth: label === "" ? columnWidth : (Environment.accessibilitySize ? time.implicitWidth : columnWidth)
        implicitHeight: label === "" ? 1 : Math.max(rowHeight, time.implicitHeight)

        Text {
            id: time
            visible: column.label !== ""
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            text: column.label
            textFormat: Text.PlainText
            font: Style.font.meta
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(Style.font.meta.pixelSize * 0.75)
            elide: Text.ElideRight
            color: Style.color.muted
        }

        MouseArea {
            objectName: "chat.tool.elapsed"
            visible: column.label !== ""
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            preventStealing: false
            propagateComposedEvents: true
            Accessible.role: Accessible.StaticText
            Accessible.name: column.thinkingStep ? "步骤间隔" : "执行耗时"
            Accessible.description: column.detail
            onContainsMouseChanged: column.showTip(containsMouse)
            onPressedChanged: column.showTip(pressed && containsMouse)
            onPositionChanged: column.showTip(containsMouse)
            onClicked: mouse => mouse.accepted = false
        }

        function showTip(shown) {
            if (!column.tips)
                return;
            if (shown && column.detail !== "")
                column.tips.showTip(column, column.detail);
            else
                column.tips.hideTip(column);
        }
    }

    AbstractButton {
        id: label
        objectName: root.line.accessibleID
        Layout.fillWidth: true
        implicitHeight: lines.implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: root.line.accessibleName
        Accessible.description: root.line.expanded ? "已展开" : "已折叠"
        onClicked: root.activated()

        // The step a picked search hit matched; the chat screen scrolls it into view.
        Rectangle {
            id: outline
            objectName: "chat.search.tool"
            visible: root.line.match
            z: 1
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Style.color.running
            onVisibleChanged: report()
            onHeightChanged: report()
            Component.onCompleted: report()

            function report() {
                const state = root.line.view ? root.line.view.runState : null;
                if (state && visible && height > 0)
                    state.anchorSearchTool(outline);
            }
        }

        ColumnLayout {
            id: lines
            width: parent.width - 6
            spacing: 0

            Item {
                objectName: "chat.tool.narration"
                visible: root.line.narrationTitle !== ""
                Layout.fillWidth: true
                implicitHeight: Math.max(22, narrationRow.implicitHeight)

                Connector {
                    upper: root.line.narrationLineTop
                    lower: true
                }

                RowLayout {
                    id: narrationRow
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5

                    Marker {
                        symbol: "checkmark.circle"
                        tint: Style.color.ink
                    }

                    TimeColumn {
                        label: root.line.narrationElapsed
                        stepID: root.line.narrationID
                        view: root.line.view
                        spacer: root.line.elapsedSpacer
                        thinkingStep: true
                        rowHeight: 22
                    }

                    Text {
                        Layout.fillWidth: true
                        text: IdentifierText.phrase(root.line.narrationTitle)
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: Environment.accessibilitySize ? 4 : 1
                        elide: Text.ElideRight
                        font: Style.font.copy
                        color: Style.color.muted
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(root.line.rowHeight, mainRow.implicitHeight)

                Connector {
                    upper: root.line.lineTop
                    lower: root.line.lineBottom
                }

                RowLayout {
                    id: mainRow
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5

                    Item {
                        implicitWidth: 18
                        implicitHeight: 18

                        BusyIndicator {
                            objectName: "chat.tool.spinner"
                            visible: root.line.spinner
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            running: visible
                            palette.dark: Style.color.running
                        }

                        Marker {
                            objectName: "chat.tool.state"
                            visible: !root.line.spinner
                            symbol: root.line.stateSymbol
                            tint: Style.color[root.line.stateColor]
                        }
                    }

                    GridLayout {
                        Layout.fillWidth: true
                        columns: Environment.accessibilitySize ? 1 : 2
                        rowSpacing: 3
                        columnSpacing: 5

                        TimeColumn {
                            label: root.line.elapsed
                            stepID: root.line.stepID
                            view: root.line.view
                            spacer: root.line.elapsedSpacer
                            thinkingStep: root.line.thinking
                            rowHeight: root.line.rowHeight
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 4

                            SymbolImage {
                                visible: root.line.symbol !== ""
                                name: root.line.symbol
                                Accessible.ignored: root.line.wand
                                size: root.line.nested ? 10 : 12
                                color: root.line.mutedTitle ? Style.color.muted : Style.color.ink
                            }

                            Text {
                                objectName: "chat.tool.title"
                                Layout.fillWidth: true
                                text: IdentifierText.phrase(root.line.title)
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: root.line.titleLines > 0 ? root.line.titleLines : 100000
                                elide: root.line.titleLines > 0 ? Text.ElideRight : Text.ElideNone
                                font: root.line.nested ? Qt.font({
                                    "family": Style.font.meta.family,
                                    "pixelSize": Style.font.meta.pixelSize - 1
                                }) : Style.font.copy
                                color: root.line.mutedTitle ? Style.color.muted : Style.color.ink
                            }
                        }
                    }

                    SymbolImage {
                        name: root.line.expanded ? "chevron.down" : "chevron.right"
                        size: 10
                        color: Style.color.muted
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    Item {
        objectName: "chat.tool.details"
        visible: root.line.expanded && !root.line.thinking
        Layout.fillWidth: true
        implicitHeight: visible ? panel.implicitHeight + 5 : 0

        Rectangle {
            visible: root.line.detailsLine
            x: 8.5
            width: 1
            height: parent.height
            color: Style.color.line
        }

        Rectangle {
            id: panel
            x: 23
            width: parent.width - 23
            implicitHeight: details.implicitHeight + 16
            radius: 8
            color: Style.color.canvas

            ToolDetails {
                id: details
                x: 8
                y: 8
                width: parent.width - 16
                entries: root.line.expanded ? root.line.details : []
            }
        }
    }
}
