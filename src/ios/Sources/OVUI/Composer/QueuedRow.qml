import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One queued message: its numbered text, file and state, with "提前发送" (or "重试") and "移除".
Column {
    id: row

    required property queuedMessageRow modelData
    required property int index
    property bool busy: false
    property bool sendEnabled: false
    property bool last: true
    signal expand(string id)
    signal send(string id)
    signal remove(string id)

    topPadding: Environment.accessibilitySize ? 6 : 0
    bottomPadding: topPadding

    Flow {
        width: parent.width
        spacing: 6

        AbstractButton {
            objectName: "queue.item." + row.index
            width: Environment.accessibilitySize ? parent.width : parent.width - actions.width - 6
            implicitHeight: Math.max(44, lines.implicitHeight + 8)
            Accessible.role: Accessible.Button
            Accessible.name: row.modelData.text
            Accessible.description: row.modelData.expanded ? "收起全文" : "查看全文"
            onClicked: row.expand(row.modelData.id)

            Column {
                id: lines
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 2

                Text {
                    objectName: "queue.text." + row.index
                    width: parent.width
                    text: row.modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: row.modelData.expanded ? 1000 : 2
                    elide: Text.ElideRight
                    font: Style.font.copy
                    color: Style.color.ink
                }

                Row {
                    visible: row.modelData.file !== ""
                    spacing: 4

                    SymbolImage {
                        name: "paperclip"
                        size: 12
                        color: Style.color.muted
                    }

                    Text {
                        objectName: "queue.file." + row.index
                        text: row.modelData.file
                        textFormat: Text.PlainText
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }

                Text {
                    objectName: "queue.state." + row.index
                    width: parent.width
                    visible: row.modelData.state !== ""
                    text: row.modelData.state
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: row.modelData.expanded ? 1000 : 2
                    elide: Text.ElideRight
                    font: Style.font.meta
                    color: Style.color[row.modelData.stateColor]
                }
            }
        }

        Row {
            id: actions
            spacing: Environment.accessibilitySize ? 24 : 4
            enabled: !row.busy
            opacity: row.busy ? 0.45 : 1

            AbstractButton {
                objectName: "queue.send." + row.index
                implicitWidth: Math.max(44, sendLabel.implicitWidth + 8)
                implicitHeight: 44
                enabled: row.sendEnabled
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.sendLabel
                onClicked: row.send(row.modelData.id)

                Text {
                    id: sendLabel
                    anchors.centerIn: parent
                    text: row.modelData.sendText
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: parent.enabled ? Style.color.ink : Style.color.muted
                }
            }

            AbstractButton {
                objectName: "queue.remove." + row.index
                implicitWidth: Math.max(44, removeLabel.implicitWidth + 8)
                implicitHeight: 44
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.removeLabel
                onClicked: row.remove(row.modelData.id)

                Text {
                    id: removeLabel
                    anchors.centerIn: parent
                    text: "移除"
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: Style.color.danger
                }
            }
        }
    }

    Hairline {
        width: parent.width
        visible: !row.last
    }
}
