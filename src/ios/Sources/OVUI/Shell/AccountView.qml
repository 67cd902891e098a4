import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The account and connection sheet's content: who is signed in, Dashboard access, the service
// addresses, clearing the message cache and signing out, each of the last two after a
// confirmation. `dismissRequested` asks the presenter to close the sheet.
Rectangle {
    id: root

    property alias store: model.store
    signal dismissRequested

    color: Style.color.canvas
    clip: true

    AccountViewModel {
        id: model
    }

    Item {
        id: bar
        width: root.width
        height: Math.max(44, heading.implicitHeight + 8)

        Text {
            id: heading
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 2 * (done.width + 16))
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            text: "账号与连接"
            font: Style.font.bar
            color: Style.color.ink
            Accessible.role: Accessible.Heading
        }

        AbstractButton {
            id: done
            objectName: "account.done"
            anchors.right: parent.right
            anchors.rightMargin: 8
            height: parent.height
            implicitWidth: Math.max(44, doneLabel.implicitWidth + 16)
            text: "完成"
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: root.dismissRequested()

            Text {
                id: doneLabel
                anchors.centerIn: parent
                text: parent.text
                font: Style.font.bar
                color: Style.color.ink
            }
        }
    }

    Flickable {
        objectName: "account.form"
        anchors.fill: parent
        anchors.topMargin: bar.height
        contentHeight: form.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            x: 16
            y: 8
            width: root.width - 32
            spacing: 20

            FormSection {
                Layout.fillWidth: true
                header: "当前账号"

                FormValue {
                    objectName: "account.name"
                    Layout.fillWidth: true
                    label: "名称"
                    value: model.name
                    selectable: false
                }

                FormValue {
                    objectName: "account.userID"
                    Layout.fillWidth: true
                    value: model.userID
                }
            }

            FormSection {
                Layout.fillWidth: true
                header: "团队文件与头像"

                DashboardConnection {
                    Layout.fillWidth: true
                    store: root.store
                    expired: false
                }
            }

            FormSection {
                Layout.fillWidth: true
                header: "服务地址"

                FormValue {
                    objectName: "account.matrix"
                    Layout.fillWidth: true
                    label: "Matrix"
                    value: model.matrixAddress
                }

                FormValue {
                    objectName: "account.controller"
                    Layout.fillWidth: true
                    label: "Controller"
                    value: model.controllerAddress
                }
            }

            FormSection {
                Layout.fillWidth: true
                footer: "每个房间最多缓存最近 1,000 条消息。上滑可加载更早的消息。"

                FormButton {
                    objectName: "account.clearMessages"
                    Layout.fillWidth: true
                    text: "清除消息缓存"
                    onClicked: clearConfirmation.open()
                }

                Text {
                    objectName: "account.cacheResult"
                    Layout.fillWidth: true
                    visible: model.cacheResultVisible
                    text: model.cacheResult
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }

            FormSection {
                Layout.fillWidth: true
                footer: Style.keepEndTogether("登录凭据保存在系统钥匙串，密码不会保存。")

                FormButton {
                    objectName: "account.logout"
                    Layout.fillWidth: true
                    text: "退出登录"
                    destructive: true
                    onClicked: logoutConfirmation.open()
                }
            }
        }
    }

    ConfirmationDialog {
        id: clearConfirmation
        objectName: "account.clearConfirmation"
        title: "清除所有房间的本地消息缓存？"
        message: "保留登录状态和服务端消息，最近消息会重新同步。"
        actions: [{
                "text": "清除缓存",
                "role": "destructive"
            }, {
                "text": "取消",
                "role": "cancel"
            }]
        onAnswered: index => {
            if (index === 0)
                model.clearMessageCache();
        }
    }

    ConfirmationDialog {
        id: logoutConfirmation
        objectName: "account.logoutConfirmation"
        title: "退出当前账号？"
        actions: [{
                "text": "退出登录",
                "role": "destructive"
            }, {
                "text": "取消",
                "role": "cancel"
            }]
        onAnswered: index => {
            if (index !== 0)
                return;
            root.dismissRequested();
            model.logout();
        }
    }
}
