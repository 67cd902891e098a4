import QtQuick
import QtQuick.Controls
import Orvanta.UI

// "部分数据暂不可用": a collapsed disclosure of the resource errors with a retry.
Rectangle {
    id: root

    property var errors: []
    property bool expanded: false
    signal retry

    implicitHeight: column.implicitHeight + 20
    color: Style.faded(Style.color.waiting, 0.1)

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 6

        AbstractButton {
            objectName: "root.resourceErrors"
            width: parent.width
            implicitHeight: 30
            Accessible.role: Accessible.Button
            Accessible.name: "部分数据暂不可用"
            onClicked: root.expanded = !root.expanded

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "部分数据暂不可用"
                font: Style.font.copy
                color: Style.color.ink
            }
        }

        Repeater {
            model: root.expanded ? root.errors : []

            delegate: Text {
                required property string modelData
                width: parent ? parent.width : 0
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.ink
            }
        }

        ActionButton {
            visible: root.expanded
            text: "重试"
            onClicked: root.retry()
        }
    }
}
