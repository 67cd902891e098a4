import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The room context sheet's section of the assistant's timed reminder.
Column {
    id: root

    property AppStore store
    property ChatViewModel chat

    visible: form.available
    // Takes no room while there is nothing to set.
    height: visible ? implicitHeight : 0
    spacing: 6
    enabled: !form.busy

    ReminderForm {
        id: form
        store: root.store
        chat: root.chat
        Component.onCompleted: {
            if (form.available)
                form.read();
        }
        onAvailableChanged: {
            if (form.available)
                form.read();
        }
    }

    SectionHeading {
        text: "助手提醒"
    }

    // Drawn from the tokens: the control's own palette is light in either scheme.
    Switch {
        id: toggle
        objectName: "reminder.enabled"
        visible: form.loaded
        text: "定时提醒"
        font: Style.font.copy
        checked: form.enabled
        onToggled: form.enabled = checked

        indicator: Rectangle {
            x: toggle.leftPadding
            y: (toggle.height - height) / 2
            implicitWidth: 48
            implicitHeight: 28
            radius: height / 2
            color: toggle.checked ? Style.color.actionPrimary : Style.color.line

            Rectangle {
                x: toggle.checked ? parent.width - width - 2 : 2
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                radius: 12
                color: "white"
            }
        }

        contentItem: Text {
            objectName: "reminder.enabled.label"
            leftPadding: toggle.indicator.width + toggle.spacing
            verticalAlignment: Text.AlignVCenter
            text: toggle.text
            textFormat: Text.PlainText
            font: toggle.font
            color: Style.color.ink
        }
    }

    // At large text sizes the button moves under the field.
    Flow {
        visible: form.loaded
        width: parent.width
        spacing: 8

        Text {
            height: minutes.height
            verticalAlignment: Text.AlignVCenter
            text: "间隔（分钟）"
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.ink
        }

        TextField {
            id: minutes
            objectName: "reminder.minutes"
            width: 90
            placeholderText: "分钟"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            enabled: form.enabled
            font: Style.font.copy
            color: Style.color.ink
            placeholderTextColor: Style.color.muted
            opacity: enabled ? 1 : 0.5
            text: form.minutes
            onTextEdited: form.minutes = minutes.text

            background: Rectangle {
                implicitHeight: 36
                radius: 5
                color: Style.color.surface
                border.width: 1
                border.color: Style.color.line
            }
        }

        ActionButton {
            objectName: "reminder.save"
            primary: true
            text: "保存"
            onClicked: form.save()
        }
    }

    Text {
        objectName: "reminder.message"
        visible: form.message !== ""
        text: form.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        width: parent.width
        font: Style.font.meta
        color: Style.color.ink
    }

    ActionButton {
        objectName: "reminder.reload"
        text: form.busy ? "处理中…" : "重新读取"
        onClicked: form.read()
    }
}
