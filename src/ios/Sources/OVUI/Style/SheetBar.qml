import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The bar of a sheet opened from the chat screen: its title and its close button.
Item {
    id: root

    property string title
    property string doneText: "返回会话"

    signal done

    height: Math.max(48, heading.implicitHeight + 8)

    Text {
        id: heading
        anchors.centerIn: parent
        // Centred and clear of the button at large text sizes.
        width: Math.min(implicitWidth, root.width - 2 * (doneButton.width + 8))
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        font: Style.font.bar
        color: Style.color.ink
        Accessible.role: Accessible.Heading
    }

    AbstractButton {
        id: doneButton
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
            text: root.doneText
            textFormat: Text.PlainText
            font: Style.font.bar
            color: Style.color.running
        }
    }
}
