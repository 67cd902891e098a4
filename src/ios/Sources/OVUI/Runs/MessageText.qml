import QtQuick
import Orvanta.UI

// A plain message bubble, used where a review report cannot be read.
Rectangle {
    id: root

    property string text: ""
    property bool mine: false

    implicitWidth: body.implicitWidth + 16
    implicitHeight: body.implicitHeight + 10
    radius: 14
    color: root.mine ? Style.color.selected : Style.color.canvas

    AgentMarkdown {
        id: body
        x: 8
        y: 5
        width: parent.width - 16
        text: root.text
        lineSpacing: 1
    }
}
