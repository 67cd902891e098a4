import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// The line under a message: time, elapsed time of a finished turn and the read receipt, or the
// time and a receipt button that opens the read status list.
Row {
    id: root

    property string messageID
    property string name
    property string status
    property string time
    property string elapsed
    property string receipt
    property bool receiptButton: false
    property string spoken

    signal openReading

    spacing: 7

    Text {
        visible: root.name !== "" && !root.receiptButton
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        textFormat: Text.PlainText
        font: Style.weighted(Style.font.copy, Font.Medium)
        color: Style.color.ink
    }

    Text {
        visible: root.status !== "" && !root.receiptButton
        anchors.verticalCenter: parent.verticalCenter
        text: root.status
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
    }

    Text {
        objectName: "chat.time." + root.messageID
        anchors.verticalCenter: parent.verticalCenter
        text: root.time
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
        Accessible.name: root.spoken
    }

    Text {
        visible: root.elapsed !== "" && !root.receiptButton
        anchors.verticalCenter: parent.verticalCenter
        text: "· " + root.elapsed
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
    }

    // The receipt, or the button to the read status list: made only for a line that has one.
    Loader {
        anchors.verticalCenter: parent.verticalCenter
        active: root.receipt !== "" && !root.receiptButton
        visible: active
        sourceComponent: Row {
            spacing: 3

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark"
                size: 11
                color: Style.color.muted
            }

            Text {
                objectName: "chat.receipt." + root.messageID
                text: root.receipt
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }
        }
    }

    Loader {
        active: root.receiptButton
        visible: active
        sourceComponent: AbstractButton {
            objectName: "chat.readers." + root.messageID
            width: Math.max(44, readers.implicitWidth)
            height: 44
            Accessible.description: "查看已读和未读成员"
            onClicked: root.openReading()

            Text {
                id: readers
                anchors.centerIn: parent
                text: root.receipt
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }
        }
    }
}
