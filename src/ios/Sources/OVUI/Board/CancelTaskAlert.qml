import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// "取消任务？" with the required reason; "确认取消" waits for a reason that is more than blanks.
// Closing it any other way only closes it.
Dialog {
    id: root

    required property TaskActionsViewModel bar

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(300, parent ? parent.width - 40 : 300)
    padding: 16

    background: Rectangle {
        color: Style.color.surface
        radius: 14
    }

    header: Text {
        topPadding: 18
        leftPadding: 16
        rightPadding: 16
        text: "取消任务？"
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        font: Style.font.bar
        color: Style.color.ink
        Accessible.role: Accessible.Heading
    }

    contentItem: ColumnLayout {
        spacing: 10

        Text {
            Layout.fillWidth: true
            text: root.bar.cancelMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Style.font.copy
            color: Style.color.ink
        }

        TextField {
            objectName: "actions.reason"
            Layout.fillWidth: true
            placeholderText: "必填原因"
            text: root.bar.reason
            onTextEdited: root.bar.reason = text
            font: Style.font.copy
            color: Style.color.ink
            placeholderTextColor: Style.color.muted
        }
    }

    footer: RowLayout {
        spacing: 0

        DialogButton {
            objectName: "actions.cancelAlert.back"
            Layout.fillWidth: true
            text: "返回"
            role: "cancel"
            onClicked: root.close()
        }

        DialogButton {
            objectName: "actions.cancelAlert.confirm"
            Layout.fillWidth: true
            text: "确认取消"
            role: "destructive"
            enabled: root.bar.confirmEnabled
            opacity: enabled ? 1 : 0.4
            onClicked: {
                root.close();
                root.bar.cancel();
            }
        }
    }
}
