import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One pending room invitation: its name, who sent it, the last failed answer and the two
// answers. While an answer runs both buttons are disabled and a spinner shows beside them.
Item {
    id: root

    // Plain properties, not aliases: a list's delegate marks them required.
    property AppStore store
    property string roomID: ""

    objectName: "invite." + model.roomID
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 8

    InviteRowViewModel {
        id: model
        store: root.store
        roomID: root.roomID
    }

    ColumnLayout {
        id: column
        y: 4
        width: root.width
        spacing: 4

        Text {
            objectName: "invite.title"
            Layout.fillWidth: true
            text: model.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.bar
            color: Style.color.ink
        }

        Text {
            objectName: "invite.inviter"
            Layout.fillWidth: true
            text: model.inviterText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.meta
            color: Style.color.muted
        }

        Text {
            objectName: "invite.error"
            Layout.fillWidth: true
            visible: model.errorVisible
            text: model.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.meta
            color: Style.color.danger
        }

        RowLayout {
            enabled: model.buttonsEnabled

            ActionButton {
                objectName: "invite.accept"
                text: "加入房间"
                primary: true
                onClicked: model.accept()
            }

            ActionButton {
                objectName: "invite.decline"
                text: "拒绝"
                onClicked: model.decline()
            }

            BusyIndicator {
                objectName: "invite.spinner"
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                visible: model.responding
                running: visible
            }
        }
    }
}
