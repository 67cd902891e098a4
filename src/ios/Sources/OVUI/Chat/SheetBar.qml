import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The bar of a sheet opened from the chat screen: its title and "返回会话".
Item {
    id: root

    property string title

    signal done

    height: 48

    Text {
        anchors.centerIn: parent
        text: root.title
        textFormat: Text.PlainText
        font: Style.font.bar
        color: Style.color.ink
        Accessible.role: Accessible.Heading
    }

    AbstractButton {
        objectName: "sheet.done"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 44
        width: doneLabel.implicitWidth + 16
        onClicked: root.done()

        Text {
            id: doneLabel
            anchors.centerIn: parent
            text: "返回会话"
            textFormat: Text.PlainText
            font: Style.font.bar
            color: Style.color.running
        }
    }
}
