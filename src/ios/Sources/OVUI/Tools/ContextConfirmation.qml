import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The confirmation before a compaction is asked for (or queued behind the agent's turn).
Column {
    id: root

    property ContextMeterViewModel meter
    property AppStore store
    property string roomID

    spacing: 6

    Text {
        objectName: "context.confirm.title"
        text: root.meter.confirmTitle
        textFormat: Text.PlainText
        font: Style.font.headline
        color: Style.color.ink
    }

    Row {
        spacing: 7

        Avatar {
            objectName: "context.confirm.avatar"
            anchors.verticalCenter: parent.verticalCenter
            side: 24
            store: root.store
            roomID: root.roomID
            userID: root.meter.targetID
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 284 - 24 - parent.spacing
            text: root.meter.targetName
            textFormat: Text.PlainText
            maximumLineCount: 2
            elide: Text.ElideMiddle
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.ink
        }
    }

    Text {
        width: 284
        text: "较早的对话将整理为摘要。摘要可能省略细节，原始聊天记录会保留。"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.muted
    }

    Text {
        objectName: "context.confirm.notice"
        width: 284
        text: root.meter.confirmNotice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.ink
    }

    Row {
        anchors.right: parent.right
        spacing: 8

        ActionButton {
            objectName: "context.confirm.cancel"
            text: "取消"
            onClicked: root.meter.cancelConfirmation()
        }

        AbstractButton {
            objectName: "context.confirm.ok"
            height: 44
            width: okLabel.implicitWidth + 18
            Accessible.role: Accessible.Button
            Accessible.name: root.meter.confirmButton
            onClicked: root.meter.confirm()

            Rectangle {
                anchors.centerIn: parent
                width: parent.width
                height: okLabel.implicitHeight + 12
                radius: 7
                color: Style.color.actionPrimary
            }

            Row {
                id: okLabel
                anchors.centerIn: parent
                spacing: 4

                ContextWand {
                    anchors.verticalCenter: parent.verticalCenter
                    color: "black"
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.meter.confirmButton
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: "black"
                }
            }
        }
    }
}
