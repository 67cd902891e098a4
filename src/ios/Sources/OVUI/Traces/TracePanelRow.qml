import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One line of the trace panel's run area: a run group's label, a trace block's heading, a step
// row with its state icon, facts, tokens and time-line bar, or a trace's raw-JSON group.
Item {
    id: root

    required property string kind
    required property string rowKey
    required property string title
    required property string subtitle
    required property string detail
    required property string note
    required property bool expanded
    required property string symbol
    required property string symbolLabel
    required property string tone
    required property string status
    required property int indent
    required property real barStart
    required property real barEnd
    required property string barTone
    readonly property bool large: Environment.accessibilitySize
    signal toggled(string key)
    signal picked(string key)

    implicitHeight: root.kind === "run" ? run.implicitHeight : root.kind === "trace" ? trace.implicitHeight : root.kind === "step" ? step.implicitHeight : raw.implicitHeight

    AbstractButton {
        id: run
        objectName: "trace.run." + root.rowKey
        visible: root.kind === "run"
        width: parent.width
        implicitHeight: Math.max(44, runColumn.implicitHeight + 8)
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        onClicked: root.toggled(root.rowKey)

        RowLayout {
            anchors.fill: parent

            SymbolImage {
                name: root.expanded ? "chevron.down" : "chevron.right"
                size: Style.font.meta.pixelSize
                color: Style.color.muted
                Accessible.ignored: true
            }

            ColumnLayout {
                id: runColumn
                Layout.fillWidth: true
                spacing: 3

                Text {
                    Layout.fillWidth: true
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: root.large ? 1000 : 2
                    elide: Text.ElideRight
                    font: Style.font.bar
                    color: Style.color.ink
                }

                Text {
                    visible: root.subtitle !== ""
                    text: root.subtitle
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.muted
                }

                Text {
                    objectName: "trace.run.count"
                    text: root.detail
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }
        }
    }

    ColumnLayout {
        id: trace
        visible: root.kind === "trace"
        width: parent.width
        spacing: 4

        Text {
            objectName: "trace.block.title"
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.bar
            color: Style.color.ink
        }

        TextEdit {
            Layout.fillWidth: true
            text: root.subtitle
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            readOnly: true
            selectByMouse: true
            font.family: "monospace"
            font.pixelSize: Style.font.meta.pixelSize
            color: Style.color.ink
        }

        Text {
            Layout.fillWidth: true
            visible: root.detail !== ""
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.meta
            color: Style.color.ink
        }

        Text {
            Layout.fillWidth: true
            visible: root.note !== ""
            text: root.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.muted
        }
    }

    AbstractButton {
        id: step
        objectName: "trace.step." + root.rowKey
        visible: root.kind === "step"
        width: parent.width
        implicitHeight: Math.max(44, stepColumn.implicitHeight + 8)
        Accessible.role: Accessible.Button
        Accessible.name: root.symbolLabel + " " + root.title
        onClicked: root.picked(root.rowKey)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: root.large ? 0 : root.indent * 10
            spacing: 6

            SymbolImage {
                name: root.symbol
                size: Style.font.meta.pixelSize
                color: root.tone !== "" ? Style.color[root.tone] : "transparent"
                Accessible.name: root.symbolLabel
            }

            ColumnLayout {
                id: stepColumn
                Layout.fillWidth: true
                spacing: 3

                Text {
                    objectName: "trace.step.name"
                    Layout.fillWidth: true
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: root.large ? 1000 : 2
                    elide: Text.ElideRight
                    font: Style.font.copy
                    color: Style.color.ink
                }

                GridLayout {
                    columns: root.large ? 1 : 2
                    rowSpacing: 2

                    Text {
                        visible: root.subtitle !== ""
                        text: root.subtitle
                        textFormat: Text.PlainText
                        font: Style.font.meta
                        color: Style.color.ink
                    }

                    Text {
                        objectName: "trace.step.status"
                        visible: root.status !== ""
                        text: root.status
                        textFormat: Text.PlainText
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }

                Text {
                    visible: root.detail !== ""
                    text: root.detail
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.ink
                }
            }

            Rectangle {
                id: track
                objectName: "trace.step.track"
                visible: !root.large && root.barStart >= 0
                implicitWidth: 82
                implicitHeight: 5
                radius: 2.5
                color: Style.color.line
                Accessible.ignored: true

                Rectangle {
                    objectName: "trace.step.bar"
                    readonly property real span: Math.max((root.barEnd - root.barStart) * track.width, 3)
                    x: Math.min(root.barStart * track.width, track.width - span)
                    width: span
                    height: track.height
                    radius: 2.5
                    color: root.barTone !== "" ? Style.color[root.barTone] : "transparent"
                }
            }

            SymbolImage {
                name: "chevron.right"
                size: Style.font.meta.pixelSize
                color: Style.color.muted
                Accessible.ignored: true
            }
        }
    }

    Disclosure {
        id: raw
        objectName: "trace.raw." + root.rowKey
        visible: root.kind === "raw"
        width: parent.width
        title: root.title
        expanded: root.expanded
        content: root.detail
        onToggled: root.toggled(root.rowKey)
    }
}
