import QtQuick
import Orvanta.UI

// A rule, a short text, a rule: the day separator and the unread divider.
Item {
    id: root

    property string text

    implicitHeight: label.implicitHeight

    Rectangle {
        anchors.left: parent.left
        anchors.right: label.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Style.color.line
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
        Accessible.role: Accessible.Heading
    }

    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Style.color.line
    }
}
