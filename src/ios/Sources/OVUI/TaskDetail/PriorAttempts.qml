import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The folding list of earlier attempts, "历史执行 · N"; each row opens its attempt sheet.
// Nothing at all without attempts. Rows are "attempt.link.<id>".
ColumnLayout {
    id: root

    required property TaskDetailViewModel detail
    required property var attempts
    property TaskEventListViewModel events: null
    property bool expanded: false

    visible: root.attempts.length > 0
    spacing: 8

    AbstractButton {
        objectName: "attempts.header"
        Layout.fillWidth: true
        implicitHeight: Math.max(44, header.implicitHeight)
        Accessible.role: Accessible.Button
        Accessible.name: headerText.text
        onClicked: root.expanded = !root.expanded

        RowLayout {
            id: header
            anchors.fill: parent

            Text {
                id: headerText
                Layout.fillWidth: true
                text: "历史执行 · " + root.attempts.length
                textFormat: Text.PlainText
                font: Style.font.bar
                color: Style.color.ink
            }

            SymbolImage {
                objectName: "attempts.chevron"
                name: root.expanded ? "chevron.up" : "chevron.down"
                size: Style.font.meta.pixelSize
                color: Style.color.muted
                Accessible.ignored: true
            }
        }
    }

    Repeater {
        id: rows
        model: root.expanded ? root.attempts : []

        delegate: AbstractButton {
            id: row

            required property attemptRow modelData

            objectName: "attempt.link." + modelData.id
            Layout.fillWidth: true
            implicitHeight: Math.max(44, line.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title

            RowLayout {
                id: line
                anchors.fill: parent

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3

                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.copy
                        color: Style.color.ink
                    }

                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.line
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }

                Status {
                    label: row.modelData.statusLabel
                    tone: row.modelData.tone
                    dot: 6
                }

                SymbolImage {
                    name: "chevron.right"
                    size: Style.font.meta.pixelSize
                    color: Style.color.muted
                    Accessible.ignored: true
                }
            }
        }
    }

    Hairline {
        Layout.fillWidth: true
        visible: root.expanded
    }

    Connections {
        target: rows

        function onItemAdded(index, item) {
            item.clicked.connect(() => sheet.show(item.modelData.id));
        }
    }

    AttemptSheet {
        id: sheet
        objectName: "attempts.sheet"
        detail: root.detail
        events: root.events
    }
}
