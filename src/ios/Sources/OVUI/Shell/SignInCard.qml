import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The white card of the sign-in form: address, account, password, the failure lines and the
// sign-in button. All of it is disabled while a sign-in runs. It stays white in the dark scheme,
// so everything in it takes the light tokens.
Rectangle {
    id: root
    objectName: "signIn.card"

    required property SignInViewModel model
    readonly property Item addressIssue: addressIssueLine
    readonly property Item credentialsIssue: credentialsIssueLine

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: "white"
    enabled: !root.model.authenticating

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14

        Column {
            width: parent.width
            spacing: 5

            Row {
                width: parent.width

                Text {
                    id: addressCaption
                    objectName: "signIn.caption.address"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "地址"
                    font: Style.font.section
                    color: Style.lightColor.ink
                }

                AbstractButton {
                    objectName: "signIn.addressHelp"
                    width: 44
                    height: 44
                    Accessible.role: Accessible.Button
                    Accessible.name: "地址说明"
                    onClicked: help.open()

                    SymbolImage {
                        anchors.centerIn: parent
                        name: "info.circle"
                        size: 16
                        color: Style.lightColor.muted
                    }
                }

                Item {
                    width: Math.max(0, parent.width - addressCaption.width - 44 - scan.width)
                    height: 1
                }

                AddressScanButton {
                    id: scan
                    objectName: "signIn.scan"
                    model: root.model
                }
            }

            SignInField {
                objectName: "signIn.address"
                width: parent.width
                placeholderText: "https://workspace.example.com"
                text: root.model.workspace
                Accessible.name: "地址"
                onTextEdited: root.model.workspace = text
            }

            Column {
                id: addressIssueLine
                width: parent.width

                SignInIssue {
                    objectName: "signIn.issue.address"
                    width: parent.width
                    text: root.model.addressMessage
                }

                SignInIssue {
                    objectName: "signIn.issue.controller"
                    width: parent.width
                    text: root.model.controllerIssue
                }

                SignInIssue {
                    objectName: "signIn.issue.matrix"
                    width: parent.width
                    text: root.model.matrixIssue
                }
            }
        }

        Rectangle {
            objectName: "signIn.httpWarning"
            width: parent.width
            visible: root.model.httpWarningVisible
            implicitHeight: warning.implicitHeight + 24
            radius: 9
            color: Style.lightColor.canvas

            Text {
                id: warning
                x: 12
                y: 12
                width: parent.width - 24
                text: "HTTP 连接未加密，建议仅在可信局域网内使用。其他网络请使用 HTTPS。"
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.lightColor.muted
            }
        }

        SignInCaption {
            objectName: "signIn.caption.username"
            text: "账号"
        }

        SignInField {
            objectName: "signIn.username"
            width: parent.width
            placeholderText: "用户名或完整 Matrix ID"
            text: root.model.username
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
            onTextEdited: root.model.username = text
        }

        SignInCaption {
            objectName: "signIn.caption.password"
            text: "密码"
        }

        SignInField {
            objectName: "signIn.password"
            width: parent.width
            placeholderText: "密码"
            echoMode: TextInput.Password
            text: root.model.password
            onTextEdited: root.model.password = text
        }

        SignInIssue {
            id: credentialsIssueLine
            objectName: "signIn.issue.credentials"
            width: parent.width
            text: root.model.credentialsIssue
        }

        ErrorBanner {
            objectName: "signIn.error"
            width: parent.width
            visible: root.model.errorText !== ""
            text: root.model.errorText
            colors: Style.lightColor
        }

        AbstractButton {
            id: submit
            objectName: "signIn.submit"
            width: parent.width
            implicitHeight: 46
            enabled: root.model.signInEnabled
            Accessible.role: Accessible.Button
            Accessible.name: root.model.buttonText
            onClicked: root.model.signIn()

            background: Rectangle {
                radius: 10
                color: !submit.enabled ? Style.lightColor.selected : submit.pressed ? Style.lightColor.actionPrimaryPressed : Style.lightColor.actionPrimary
            }

            // The label spans the button, its row centred in it.
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8

                    BusyIndicator {
                        width: 20
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.model.authenticating
                        running: visible
                    }

                    Text {
                        objectName: "signIn.submit.label"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model.buttonText
                        font: Style.font.bar
                        color: submit.enabled ? Style.lightColor.ink : Style.lightColor.muted
                    }
                }
            }
        }
    }

    Alert {
        id: help
        parent: Overlay.overlay
        title: "地址说明"
        message: "填写打开 Orvanta 工作区的网址，包含 HTTP 或 HTTPS。在同一局域网内，可以扫描 Dashboard 设置中「局域网连接」的二维码。"
        actions: [
            {
                "text": "知道了",
                "role": "cancel"
            }
        ]
    }
}
