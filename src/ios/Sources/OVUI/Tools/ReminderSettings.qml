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

    Switch {
        objectName: "reminder.enabled"
        visible: form.loaded
        text: "定时提醒"
        font: Style.font.copy
        checked: form.enabled
        onToggled: form.enabled = checked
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
            text: form.minutes
            onTextEdited: form.minutes = minutes.text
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
