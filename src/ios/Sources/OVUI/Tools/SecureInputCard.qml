import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The secure credential card under a Manager message: what is asked for, the masked field, and
// the request's status. The credential is sealed on the device and never enters the chat.
Rectangle {
    id: root

    property AppStore store
    property ChatViewModel chat
    property var row

    visible: card.shown
    implicitHeight: card.shown ? content.implicitHeight + 24 : 0
    radius: 12
    color: Style.color.surface
    border.width: 1
    border.color: Style.faded(Style.color.actionPrimary, 0.1)

    SecureInputCardViewModel {
        id: card
        store: root.store
        chat: root.chat
        messageID: root.row ? root.row.messageID : ""
        onCredentialChanged: {
            if (card.credential === "" && field.text !== "")
                field.clear();
        }
    }

    Column {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10

        Row {
            width: parent.width
            spacing: 10

            Rectangle {
                width: 30
                height: 30
                radius: 8
                color: Style.faded(Style.color.actionPrimary, 0.18)
                Accessible.ignored: true

                SymbolImage {
                    anchors.centerIn: parent
                    name: "lock.shield"
                    size: 14
                    color: Style.color.ink
                }
            }

            Column {
                width: parent.width - 40 - (detailsButton.visible ? detailsButton.width + 10 : 0)
                spacing: 2

                Text {
                    objectName: "secureInput.title"
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.weighted(Style.font.chatBody, Font.DemiBold)
                    color: Style.color.ink
                }

                Text {
                    width: parent.width
                    visible: card.target !== ""
                    text: card.target
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.copy
                    color: Style.color.muted
                    Accessible.name: "目标 " + card.target
                }
            }

            AbstractButton {
                id: detailsButton
                visible: card.detailsSwitch
                height: 30
                width: detailsLabel.implicitWidth
                Accessible.role: Accessible.Button
                Accessible.name: card.showsDetails ? "收起连接详情" : "连接详情"
                onClicked: card.showsDetails = !card.showsDetails

                Row {
                    id: detailsLabel
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    Text {
                        text: "详情"
                        textFormat: Text.PlainText
                        font: Style.font.meta
                        color: Style.color.muted
                    }

                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.showsDetails ? "chevron.up" : "chevron.down"
                        size: 11
                        color: Style.color.muted
                    }
                }
            }
        }

        Column {
            width: parent.width
            visible: card.showsDetails
            spacing: 4

            Repeater {
                model: card.details
                delegate: Text {
                    required property string modelData
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }
        }

        Text {
            width: parent.width
            visible: card.endpointLine !== ""
            text: card.endpointLine
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font: Style.font.meta
            color: Style.color.muted
            Accessible.name: "连接地址 " + card.endpointLine
        }

        Column {
            width: parent.width
            visible: card.form
            spacing: 10

            Text {
                width: parent.width
                text: card.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.chatBody
                color: Style.color.ink
            }

            TextField {
                id: field
                objectName: "secureInput.field"
                width: parent.width
                height: Math.max(34, implicitHeight)
                leftPadding: 10
                rightPadding: 10
                topPadding: 8
                bottomPadding: 8
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhHiddenText | Qt.ImhNoPredictiveText
                                  | Qt.ImhNoAutoUppercase
                                  | (card.password ? Qt.ImhNone : Qt.ImhPreferLatin)
                placeholderText: card.placeholder
                enabled: !card.busy
                font: Style.font.copy
                color: Style.color.ink
                Accessible.name: card.label
                background: Rectangle {
                    radius: 8
                    color: Style.color.canvas
                }
                onTextEdited: card.credential = field.text
            }

            Text {
                width: parent.width
                text: "凭证加密提交，不会发到聊天，也不会作为模型输入。"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.muted
            }

            Text {
                objectName: "secureInput.validation"
                width: parent.width
                visible: card.validation !== ""
                text: card.validation
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.danger
            }

            Row {
                anchors.right: parent.right
                spacing: 8

                ActionButton {
                    objectName: "secureInput.cancel"
                    text: "取消请求"
                    enabled: !card.busy
                    onClicked: card.cancelRequest()
                }

                ActionButton {
                    objectName: "secureInput.submit"
                    primary: true
                    text: card.submitLabel
                    enabled: card.submitEnabled
                    onClicked: card.submit()
                }
            }
        }

        Row {
            visible: card.statusText !== ""
            spacing: 6

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: card.saved ? "checkmark.circle" : "clock"
                size: 13
                color: card.saved ? Style.color.running : Style.color.muted
                Accessible.ignored: true
            }

            Text {
                objectName: "secureInput.status"
                text: card.statusText
                textFormat: Text.PlainText
                font: Style.weighted(Style.font.copy, Font.Medium)
                color: card.saved ? Style.color.running : Style.color.muted
            }
        }

        Column {
            width: parent.width
            visible: card.error !== ""
            spacing: 4

            Text {
                objectName: "secureInput.error"
                width: parent.width
                text: card.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.muted
            }

            ActionButton {
                objectName: "secureInput.query"
                visible: card.queryVisible
                text: "查询状态"
                onClicked: card.query()
            }
        }

        BusyIndicator {
            objectName: "secureInput.progress"
            width: 20
            height: 20
            visible: card.progress
            running: visible
        }
    }
}
