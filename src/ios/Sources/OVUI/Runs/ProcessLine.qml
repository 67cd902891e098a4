import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One line of an open timeline: a sub-agent group's header or a step row; a step of a named
// group is indented under its header. The line carries everything it draws.
Item {
    id: root

    required property string rowKey
    required property bool group
    required property int rowHeight
    required property bool expanded
    required property string name
    required property string task
    required property string status
    required property string statusColor
    required property string portrait
    required property string stepID
    required property bool nested
    required property bool thinking
    required property bool failed
    required property bool spinner
    required property string stateSymbol
    required property string stateColor
    required property string narrationTitle
    required property string narrationElapsed
    required property string narrationDetail
    required property bool narrationLineTop
    required property string elapsed
    required property string elapsedDetail
    required property bool elapsedSpacer
    required property string symbol
    required property bool wand
    required property string title
    required property int titleLines
    required property bool mutedTitle
    required property bool lineTop
    required property bool lineBottom
    required property bool detailsLine
    required property bool match
    required property string accessibleID
    required property string accessibleName
    required property string sheetTitle
    required property var details
    required property ProcessViewModel view

    implicitHeight: root.group ? header.implicitHeight : step.implicitHeight

    SubagentDisclosure {
        id: header
        visible: root.group
        width: parent.width
        line: root
        onClicked: root.view.toggleGroup(root.rowKey.slice("group:".length))
    }

    ToolView {
        id: step
        visible: !root.group
        x: root.nested ? 12 : 0
        width: parent.width - x
        line: root
        onActivated: {
            if (root.view.activateRow(root.stepID))
                failureSheet.open();
        }
    }

    ToolFailureSheet {
        id: failureSheet
        parent: Overlay.overlay
        title: root.sheetTitle
        details: visible ? root.view.details(root.stepID) : []
    }
}
