import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The look of every stop control: the stop symbol and "停止", muted while a send is in flight.
AbstractButton {
    id: root

    implicitWidth: Math.max(44, label.implicitWidth)
    implicitHeight: 44
    text: "停止"
    Accessible.role: Accessible.Button
    Accessible.name: "停止"

    Row {
        id: label
        anchors.centerIn: parent
        spacing: 4

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: "stop"
            size: 14
            color: root.enabled ? Style.color.danger : Style.color.muted
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "停止"
            textFormat: Text.PlainText
            font: Style.font.copy
            color: root.enabled ? Style.color.danger : Style.color.muted
        }
    }
}
