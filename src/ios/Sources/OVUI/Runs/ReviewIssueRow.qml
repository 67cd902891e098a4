import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One issue of a review report: its check box while the card is editable, severity and
// anchor, and the repro and responsible node.
AbstractButton {
    id: root

    required property reviewIssue modelData
    required property int index

    signal toggled(string issue)

    objectName: "review.issue." + root.index
    enabled: root.modelData.writable
    implicitHeight: Math.max(44, issue.implicitHeight)
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.modelData.line
    Accessible.checked: root.modelData.picked
    onClicked: root.toggled(root.modelData.id)

    RowLayout {
        id: issue
        width: parent.width
        spacing: 6

        SymbolImage {
            visible: root.modelData.writable
            Layout.alignment: Qt.AlignTop
            name: root.modelData.picked ? "checkmark.square.fill" : "square"
            size: 14
            color: Style.color.ink
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: root.modelData.line
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.ink
            }

            Text {
                visible: root.modelData.repro !== ""
                Layout.fillWidth: true
                text: "复现  " + root.modelData.repro
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.ink
            }

            Text {
                visible: root.modelData.owner !== ""
                Layout.fillWidth: true
                text: "责任节点  " + root.modelData.owner
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.muted
            }
        }
    }
}
