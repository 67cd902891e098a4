import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The Dashboard block: the account's password, typed once, is exchanged for Dashboard access that
// the session then holds. The password is never kept.
ColumnLayout {
    id: root

    property alias store: model.store
    property alias expired: model.expired

    spacing: 6

    DashboardConnectionViewModel {
        id: model
    }

    Text {
        objectName: "dashboard.title"
        Layout.fillWidth: true
        text: model.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.bar
        color: Style.color.ink
    }

    Text {
        Layout.fillWidth: true
        text: Style.keepEndTogether("使用当前 Matrix 账号验证团队文件和头像权限。密码不会保存。")
        wrapMode: Text.Wrap
        font: Style.font.meta
        color: Style.color.muted
    }

    IdentifierEdit {
        objectName: "dashboard.address"
        Layout.fillWidth: true
        visible: model.addressVisible
        value: model.address
        font: Style.font.meta
        color: Style.color.ink
    }

    RowLayout {
        Layout.fillWidth: true

        // Return does not start a verification: only the button does.
        TextField {
            objectName: "dashboard.password"
            Layout.fillWidth: true
            implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
            leftPadding: 8
            rightPadding: 8
            text: model.password
            onTextEdited: model.password = text
            placeholderText: "当前账号密码"
            placeholderTextColor: Style.color.muted
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            font: Style.font.copy
            color: Style.color.ink
            Accessible.name: "当前账号密码"

            background: Rectangle {
                radius: 5
                color: Style.color.surface
                border.width: 1
                border.color: Style.color.line
            }
        }

        ActionButton {
            objectName: "dashboard.connect"
            primary: true
            text: model.buttonText
            enabled: model.buttonEnabled
            onClicked: model.verify()
        }
    }

    ErrorBanner {
        objectName: "dashboard.failure"
        Layout.fillWidth: true
        visible: model.failureVisible
        text: model.failure
    }
}
