import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The plain list of the task's nodes; a tapped row opens the node's page. Rows are
// "node.row.<id>".
ColumnLayout {
    id: root

    required property TaskDetailViewModel detail

    spacing: 0

    Repeater {
        model: root.detail.nodeRows
        onItemAdded: (index, item) => item.chosen.connect(() => root.detail.selectRow(item.index))

        delegate: ColumnLayout {
            id: row

            required property nodeListRow modelData
            required property int index

            signal chosen

            Layout.fillWidth: true
            spacing: 0

            AbstractButton {
                objectName: "node.row." + row.modelData.id
                Layout.fillWidth: true
                implicitHeight: Math.max(44, line.implicitHeight)
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.title + "，" + row.modelData.statusLabel
                onClicked: row.chosen()

                RowLayout {
                    id: line
                    anchors.fill: parent
                    spacing: 8

                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.copy
                        color: Style.color.ink
                    }

                    Status {
                        label: row.modelData.statusLabel
                        tone: row.modelData.tone
                        dot: 6
                        ink: Style.color[row.modelData.tone]
                    }

                    SymbolImage {
                        name: "chevron.right"
                        size: Style.font.meta.pixelSize
                        color: Style.color.muted
                        Accessible.ignored: true
                    }
                }
            }

            Hairline {
                Layout.fillWidth: true
                visible: row.modelData.hairline
            }
        }
    }
}
